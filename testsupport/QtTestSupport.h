#pragma once
// The test program's one QApplication and a bounded, event-driven wait.
#include <QApplication>

#include <functional>

// The program's QApplication, made on first use (offscreen under CTest) and kept to the end of the
// process, so no widget outlives it during static destruction.
QApplication* testQtApp();

// The same for tests that run unattended: message boxes take their default answers, and windows stay
// offscreen unless the run names a display platform.
QApplication* unattendedTestQtApp();

// Processes events until done() holds or ms have passed; answers done().
bool waitUntil(const std::function<bool()>& done, int ms = 5000);
