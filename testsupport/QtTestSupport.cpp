/*
 * Hands out the program's single QApplication and runs its events until a condition holds or the
 * time is up.
 */
#include "QtTestSupport.h"

#include <QDeadlineTimer>
#include <QTimer>

QApplication* testQtApp() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char arg0[] = "vaxo_test";
    static char* argv[] = {arg0, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    return new QApplication(argc, argv);
}

QApplication* unattendedTestQtApp() {
    // The platform is chosen while the QApplication is constructed, so the environment has to be
    // set first.
    qputenv("VAXO_NONINTERACTIVE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    QTimer wake; // keeps the blocking wait bounded
    wake.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met by the last events still counts after the deadline.
    return done();
}
