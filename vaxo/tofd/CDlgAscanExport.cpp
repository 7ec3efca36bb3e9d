/*
 * Each DoModal call advances m_nState through ascanExportStep and returns it.
 */
#include "CDlgAscanExport.h"

#include "TofdToolRules.h"

CDlgAscanExport::CDlgAscanExport(CTofdView* view) : CToolDialog(view) {}

int CDlgAscanExport::DoModal() {
    m_nState = tofdtool::ascanExportStep(m_nState);
    return m_nState;
}
