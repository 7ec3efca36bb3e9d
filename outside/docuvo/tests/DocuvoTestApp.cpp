/*
 * Hands out one QApplication, built on the first call.
 */
#include "DocuvoTestApp.h"

QApplication& qtApp() {
    // QApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "docuvo_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}
