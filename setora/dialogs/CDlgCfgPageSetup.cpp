/*
 * Overrides the page set-up's label editing with a modal sheet on the same print header, and
 * refreshes the combo boxes only after OK.
 */
#include "CDlgCfgPageSetup.h"

#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgReportPage.h"

#include "setora/controls/CfgWindow.h"

CDlgCfgPageSetup::CDlgCfgPageSetup(QWidget* parent, CPrintHeader* header) : CDlgPageSetup(parent, header) {}

void CDlgCfgPageSetup::DoEditLabels() {
    CCfgPropertySheet sheet(QStringLiteral("Edit Report Labels"), this);
    sheet.AddPage(new CCfgReportPage(GetPrintHeader()));
    if (sheet.DoModal() == int(Cfg::IdOk))
        UpdateComboBoxes();
}
