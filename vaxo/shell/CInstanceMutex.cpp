/*
 * Builds a mutex name from the application name and hexadecimal numbers (icon id 128 ends in
 * "80"), then locks it.
 */
#include "CInstanceMutex.h"

#include "platform/WinApp.h"

BOOL CInstanceMutex::Create(UINT iconId, int waitMs) {
    WinApp* app = WinApp::instance();
    m_strName = QStringLiteral("%1:%2:%3")
                    .arg(app ? app->appName() : QStringLiteral("Vaxo"))
                    .arg(8, 0, 16)
                    .arg(iconId, 0, 16);
    return m_mutex.lock(m_strName, waitMs) ? TRUE : FALSE;
}
