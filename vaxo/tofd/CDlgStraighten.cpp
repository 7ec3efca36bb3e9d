#include "CDlgStraighten.h"

#include "TofdToolRules.h"

CDlgStraighten::CDlgStraighten(CTofdView* view) : CToolDialog(view) {}

int CDlgStraighten::DoModal() {
    const CFloatRect area = m_rect;
    m_nState = tofdtool::trainingEffectStep(0, m_nState, area, m_rectTraining, m_rectEffect, 0,
                                            {&CToolDialog::checkArea, this});
    return m_nState;
}
