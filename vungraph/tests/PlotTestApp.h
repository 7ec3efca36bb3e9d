#pragma once
// The test program's one QApplication, made on first use and kept to the end of the process (so no
// widget outlives it during static destruction).
#include <QApplication>

inline QApplication* plotTestApp() {
    static int argc = 1;
    static char arg0[] = "vungraph_test";
    static char* argv[] = {arg0, nullptr};
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    return new QApplication(argc, argv);
}
