#pragma once
// A main program, offscreen, with a scan file opened as a user does from the command line.
#include "pulseecho/CPulseEchoView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class PeMainProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the file with these switches besides "/offline"; the active view, or null.
    CPulseEchoView* open(const QString& file, const QStringList& switches = {});

    QTemporaryDir dir;
    std::unique_ptr<CVAXOApp> app;
    CMainFrame* frame = nullptr;
};
