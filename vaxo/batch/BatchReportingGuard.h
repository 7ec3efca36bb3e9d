#pragma once
// Switches the application's reporting mode on for one batch open (failures go to the caller, not to
// message boxes) and restores the mode and the exit code afterwards, so a failed open in a batch run
// never changes how an interactive session ends.
#include "setora/framework/CCfgApp.h"

class BatchReportingGuard {
public:
    BatchReportingGuard() : m_pApp(CCfgApp::GetApp()) {
        if (m_pApp) {
            m_bWasReporting = m_pApp->IsReporting();
            m_nExitCode = m_pApp->GetExitCode();
            m_pApp->Report(TRUE);
        }
    }
    ~BatchReportingGuard() {
        if (m_pApp) {
            m_pApp->Report(m_bWasReporting);
            m_pApp->SetExitCode(m_nExitCode);
        }
    }
    BatchReportingGuard(const BatchReportingGuard&) = delete;
    BatchReportingGuard& operator=(const BatchReportingGuard&) = delete;

private:
    CCfgApp* m_pApp;
    BOOL m_bWasReporting = FALSE;
    int m_nExitCode = 0;
};
