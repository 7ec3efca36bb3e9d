#include "CDlgRemoval.h"

#include "TofdToolRules.h"

CDlgRemoval::CDlgRemoval(CTofdView* view) : CToolDialog(view) {}

int CDlgRemoval::DoModal() {
    const CFloatRect area = m_rect;
    m_nState = tofdtool::trainingEffectStep(1, m_nState, area, m_rectTraining, m_rectEffect, 0,
                                            {&CToolDialog::checkArea, this});
    return m_nState;
}
