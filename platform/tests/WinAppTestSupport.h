#pragma once
// Test helpers for the application framework: one QApplication for the test program and a bounded,
// event-driven wait.
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

inline QApplication* testQtApp() {
    static int argc = 1;
    static char arg0[] = "platform_test";
    static char* argv[] = {arg0, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    return new QApplication(argc, argv);
}

// Processes events until done() holds or ms have passed; answers done().
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    QTimer wake; // keeps the blocking wait bounded
    wake.start(10);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}
