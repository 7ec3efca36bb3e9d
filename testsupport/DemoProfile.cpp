/*
 * Runs the demo maker as a child process, takes the profile's path from its standard output and
 * answers it only if that file exists.
 */
#include "DemoProfile.h"

#include <QFile>
#include <QProcess>

QString writeDemoProfile(const QString& folder, QString* error) {
    QProcess demo;
    demo.start(QStringLiteral(VAXO_MAKE_DEMO), {folder});
    // False covers a program that could not start as well as one still running after 30 seconds.
    if (!demo.waitForFinished(30000) || demo.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(demo.readAllStandardError());
        return QString();
    }
    const QString profile = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
    if (!QFile::exists(profile)) {
        if (error)
            *error = QStringLiteral("no profile at ") + profile;
        return QString();
    }
    return profile;
}
