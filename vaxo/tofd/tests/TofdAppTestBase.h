#pragma once
// The base of the tests that run the main program's application object in the test process: the
// private profile and recorded message boxes of PrivateProfileTest, and the application with its main
// window closed and freed afterwards.
#include "testsupport/PrivateProfileTest.h"

#include "shell/CVAXOApp.h"

#include "testsupport/QtTestSupport.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class TofdAppTestBase : public PrivateProfileTest {
protected:
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        PrivateProfileTest::TearDown();
    }
    std::unique_ptr<CVAXOApp> app;
};

