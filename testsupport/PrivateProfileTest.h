#pragma once
// A fixture base: a private profile in a temporary folder and the default answer to every message
// box (the boxes shown are recorded), both undone afterwards.
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
    }
    // Derived fixtures free their views and documents first.
    void TearDown() override {
        setMessageBoxResponder({});
        Profile::setPath({});
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};
