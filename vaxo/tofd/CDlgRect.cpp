#include "CDlgRect.h"

#include "TofdToolRules.h"

CDlgRect::CDlgRect(CTofdView* view, int command) : CToolDialog(view), m_nCommand(command) {}

int CDlgRect::DoModal() {
    CFloatRect area = m_rect;
    m_nState = tofdtool::rectStep(m_nState, area, m_rectFirst, m_rect, {&CToolDialog::checkArea, this});
    return m_nState;
}
