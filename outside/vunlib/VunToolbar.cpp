/*
 * Passes the view's parent frame to the main window's menu update; without a MainFrame or a view
 * nothing happens.
 */
#include "VunToolbar.h"

#include "platform/ChildFrame.h"
#include "platform/MainFrame.h"
#include "platform/View.h"
#include "platform/WinApp.h"

void VunSelectToolbar(View* view) {
    WinApp* app = WinApp::instance();
    auto* main = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
    if (main && view)
        main->OnUpdateFrameMenu(view->GetParentFrame());
}
