#include "CDlgBatchPrint.h"

#include "setora/framework/CCmdLineApp.h"

CDlgBatchPrint::~CDlgBatchPrint() {
    if (m_pApp)
        m_pApp->SetReportName(QString());
}

BOOL CDlgBatchPrint::AddReportLine(const QString& path) {
    m_List.AddReportLine(path);
    return TRUE;
}
