#pragma once
// The demo profile and set-up as the run command writes them (tools/make-demo), for the tests that
// start from what a user has.
#include <QString>

// Writes the demo into folder and answers its profile's path; empty (with *error) when it failed.
QString writeDemoProfile(const QString& folder, QString* error = nullptr);
