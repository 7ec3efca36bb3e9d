/*
 * Passes the application name and start-up on to CCfgApp unchanged.
 */
#include "CProApp.h"

CProApp::CProApp(const QString& appName) : CCfgApp(appName) {}

CProApp::~CProApp() = default;

BOOL CProApp::InitInstance() {
    return CCfgApp::InitInstance();
}
