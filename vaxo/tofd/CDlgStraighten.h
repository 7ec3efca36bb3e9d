#pragma once
// CDlgStraighten: picks a training area (the reference signal) and an effect area (the A-scans to align), for Straighten (Auto).
#include "CToolDialog.h"

class CDlgStraighten : public CToolDialog {
    Q_OBJECT
public:
    explicit CDlgStraighten(CTofdView* view);
    int DoModal() override;

    CFloatRect m_rectTraining;
    CFloatRect m_rectEffect;

protected:
    UINT ToolCommand() const override { return 32814; }
};
