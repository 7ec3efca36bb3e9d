#pragma once
// What the benchmarks that run the programs share: a private runtime, settings and data folder for
// the process and the simulators it starts, the offscreen application, the build's programs and
// plug-ins found beside bench/, and the calling thread's processor time.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>

namespace benchrig {

inline void setIfUnset(const char* name, const QByteArray& value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Points the process's folders into dir and makes its one application (kept to the end of the
// process, as the tests keep theirs); false when dir is not usable.
inline bool privateProcess(const QTemporaryDir& dir, const char* name) {
    setIfUnset("QT_QPA_PLATFORM", "offscreen");
    setIfUnset("VAXO_NONINTERACTIVE", "1");
    if (!dir.isValid())
        return false;
    // The simulators inherit these: their single-instance locks and their settings stay private.
    const QString run = dir.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    static int argc = 1;
    static QByteArray arg0 = QByteArray(name);
    static char* argv[] = {arg0.data(), nullptr};
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        new QApplication(argc, argv);
    // Run by hand from the build's bench/ folder: the programs and plug-ins are beside it.
    const QString root = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    setIfUnset("VAXO_BIN_DIR", QDir::cleanPath(root + QStringLiteral("/bin")).toLocal8Bit());
    setIfUnset("VAXO_PLUGIN_PATH", QDir::cleanPath(root + QStringLiteral("/lib/vaxo/plugins")).toLocal8Bit());
    return true;
}

} // namespace benchrig
