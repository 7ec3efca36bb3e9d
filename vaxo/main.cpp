// The main program: the Qt application, then the one application object, whose start-up and event
// loop run the program; the process ends with its exit code.
#include "shell/CVAXOApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vaxo"));
    CVAXOApp app;
    return app.winMain();
}
