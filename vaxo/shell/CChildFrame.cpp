/*
 * Applies the application's maximise-views flag when a frame is shown and when it becomes active,
 * then leaves the rest to the base frame.
 */
#include "CChildFrame.h"

#include "shell/CVAXOApp.h"

#include "platform/MainFrame.h"

CChildFrame::CChildFrame(QWidget* parent) : ChildFrame(parent) {}

bool CChildFrame::MaximiseViews() {
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    return app && app->GetMaxView() != 0;
}

void CChildFrame::ActivateFrame(int nCmdShow) {
    // Only the default -1 is replaced; an explicit show command passes through unchanged.
    if (MaximiseViews() && nCmdShow == -1)
        nCmdShow = SW_SHOWMAXIMIZED;
    ChildFrame::ActivateFrame(nCmdShow);
}

void CChildFrame::OnMDIActivate(BOOL activate, ChildFrame* activated, ChildFrame* deactivated) {
    if (MaximiseViews() && activate && activated) {
        if (MainFrame* main = GetMDIFrame())
            main->MDIMaximize(activated);
    }
    ChildFrame::OnMDIActivate(activate, activated, deactivated);
}
