// Where the platform gives no OpenGL (the offscreen platform without an X server), the 3-D window does
// not open: one of the OpenGL set-up's failure texts is shown and nothing of the window stays.
#include "shell/C3DView.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODocTemplate.h"

#include "platform/Profile.h"
#include "testsupport/PrivateProfileTest.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

QApplication& offscreenWithoutDisplay() {
    static int argc = 1;
    static char name[] = "c3dview_nogl_test";
    static char* argv[] = {name, nullptr};
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

class C3DViewWithoutOpenGL : public PrivateProfileTest {};

TEST_F(C3DViewWithoutOpenGL, TheWindowDoesNotOpenAndTheFailureIsShown) {
    offscreenWithoutDisplay();
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    auto app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline")});
    ASSERT_TRUE(app->InitInstance());
    clearMessageBoxCalls();
    EXPECT_EQ(C3DView::Open3DWindow(), nullptr);
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    const QStringList texts{"ChoosePixelFormat::Error", "SetPixelFormat::Error", "wglCreateContext::Error",
                            "wglMakeCurrent::Error"};
    EXPECT_TRUE(texts.contains(messageBoxCalls()[0].text)) << messageBoxCalls()[0].text.toStdString();
    EXPECT_TRUE(app->Get3DTemplate()->documents().isEmpty());
    app->CloseAllDocuments(TRUE);
    delete app->m_pMainWnd;
}

} // namespace
