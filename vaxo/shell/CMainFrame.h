#pragma once
// CMainFrame: the main program's main window on the configuration library's main frame: its menus,
// toolbar and title. The partner command interface and the analysis commands come with the rest of
// the main frame.
#include "setora/framework/CCfgMainFrame.h"

class CMainFrame : public CCfgMainFrame {
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Creates the frame's bars and menus for the resource id and sets the title; FALSE on failure.
    BOOL LoadFrame(UINT resourceId);
    UINT GetResourceId() const { return m_nResourceId; }

private:
    UINT m_nResourceId = 0;
};
