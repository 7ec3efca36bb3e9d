#pragma once
// The base of the tests that run the main program's application object in the test process: the
// private profile and recorded message boxes of TofdTestBase, and the application with its main
// window closed and freed afterwards.
#include "TofdTestBase.h"

#include "shell/CVAXOApp.h"

#include <QWidget>

#include <memory>

class TofdAppTestBase : public TofdTestBase {
protected:
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        TofdTestBase::TearDown();
    }
    std::unique_ptr<CVAXOApp> app;
};
