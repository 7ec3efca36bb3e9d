#pragma once
// CDlgRect: picks a rectangle on the B-scan in two corners, for Zoom Area (32780) and Partial Save
// (32829).
#include "CToolDialog.h"

class CDlgRect : public CToolDialog {
    Q_OBJECT
public:
    CDlgRect(CTofdView* view, int command);
    int DoModal() override;

    CFloatRect m_rectFirst{-1.0f, -1.0f, -1.0f, -1.0f};
    int m_nCommand = 0;

protected:
    UINT ToolCommand() const override { return UINT(m_nCommand); }
};
