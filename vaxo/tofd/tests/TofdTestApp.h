#pragma once
// The test program's one QApplication, made on first use and kept to the end of the process.
#include <QApplication>

inline QApplication* tofdTestApp() {
    static int argc = 1;
    static char arg0[] = "vaxo_tofd_test";
    static char* argv[] = {arg0, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    return new QApplication(argc, argv);
}

// The same, for tests that run unattended: message boxes take their default answers, and windows
// stay offscreen unless the run names a display platform.
inline QApplication* tofdUnattendedTestApp() {
    qputenv("VAXO_NONINTERACTIVE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return tofdTestApp();
}
