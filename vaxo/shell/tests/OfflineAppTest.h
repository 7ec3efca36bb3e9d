#pragma once
// A fixture of the tests that need the main program's application started without hardware: the
// private profile of TofdAppTestBase, file types left unregistered, and the application started
// with "/offline" (its main window open).
#include "tofd/tests/TofdAppTestBase.h"

#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

class OfflineAppTest : public TofdAppTestBase {
protected:
    void SetUp() override {
        TofdAppTestBase::SetUp();
        testQtApp();
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline")});
        ASSERT_TRUE(app->InitInstance());
    }
};
