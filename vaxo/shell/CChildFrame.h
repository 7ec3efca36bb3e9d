#pragma once
// CChildFrame: the MDI child frame of the scan, browse, chart and 3-D windows. With the
// maximise-views option on, a frame opened with the default show command opens maximised and every
// frame that becomes active is maximised again.
#include "platform/ChildFrame.h"

class CChildFrame : public ChildFrame {
public:
    explicit CChildFrame(QWidget* parent = nullptr);

    void ActivateFrame(int nCmdShow = -1) override;
    void OnMDIActivate(BOOL activate, ChildFrame* activated, ChildFrame* deactivated) override;

    // The application's maximise-views flag (false without the main program's application).
    static bool MaximiseViews();
};
