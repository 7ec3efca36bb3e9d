#pragma once
// CDlgRemoval: picks a training area and the left and right sides of the effect area (which takes the training rows), for Remove Lateral/Backwall.
#include "CToolDialog.h"

class CDlgRemoval : public CToolDialog {
    Q_OBJECT
public:
    explicit CDlgRemoval(CTofdView* view);
    int DoModal() override;

    CFloatRect m_rectTraining;
    CFloatRect m_rectEffect;

protected:
    UINT ToolCommand() const override { return 32838; }
};
