#pragma once
// One offscreen application object for the whole test program, deleted before the program's statics.
// Include from one source file per test program.
#include <QApplication>

#include <memory>

#include <gtest/gtest.h>

namespace dialogstest {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dialogs_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
inline const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace dialogstest
