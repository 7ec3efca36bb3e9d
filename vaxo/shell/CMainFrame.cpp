#include "CMainFrame.h"

#include "platform/WinApp.h"

CMainFrame::CMainFrame(QWidget* parent) : CCfgMainFrame(parent) {}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::LoadFrame(UINT resourceId) {
    m_nResourceId = resourceId;
    if (OnCreate() != 0)
        return FALSE;
    buildMenuBar({
        MenuItem(QStringLiteral("&File"), 0,
                 {MenuItem(QStringLiteral("&New\tCtrl+N"), ID_FILE_NEW),
                  MenuItem(QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN),
                  MenuItem(QStringLiteral("&Close"), ID_FILE_CLOSE),
                  MenuItem(QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE),
                  MenuItem(QStringLiteral("Save &As..."), ID_FILE_SAVE_AS), MenuItem(),
                  MenuItem(QStringLiteral("Import Setup..."), ID_FILE_IMPORT_SETUP),
                  MenuItem(QStringLiteral("Diagnostics..."), ID_FILE_DIAGNOSTICS), MenuItem(),
                  MenuItem(QStringLiteral("E&xit"), ID_APP_EXIT)}),
        MenuItem(QStringLiteral("&View"), 0, {MenuItem(QStringLiteral("Live A-scan"), ID_VIEW_ASCAN_BAR)}),
        MenuItem(QStringLiteral("A-&scan"), 0,
                 {MenuItem(QStringLiteral("Reset\tF2"), ID_ASCAN_RESET),
                  MenuItem(QStringLiteral("Zoom In\tF3"), ID_ASCAN_ZOOM_IN),
                  MenuItem(QStringLiteral("Zoom Out\tF4"), ID_ASCAN_ZOOM_OUT),
                  MenuItem(QStringLiteral("Scroll Left\tF5"), ID_ASCAN_SCROLL_LEFT),
                  MenuItem(QStringLiteral("Scroll Right\tF6"), ID_ASCAN_SCROLL_RIGHT),
                  MenuItem(QStringLiteral("Dock\tF7"), ID_ASCAN_DOCK),
                  MenuItem(QStringLiteral("Cursors\tF8"), ID_ASCAN_CURSORS),
                  MenuItem(QStringLiteral("Text\tCtrl+F8"), ID_ASCAN_TEXT),
                  MenuItem(QStringLiteral("Interpolate"), ID_ASCAN_INTERPOLATE)}),
        MenuItem(QStringLiteral("&Window"), 0,
                 {MenuItem(QStringLiteral("&Cascade"), ID_WINDOW_CASCADE),
                  MenuItem(QStringLiteral("&Tile"), ID_WINDOW_TILE_HORZ)}),
    });
    WinApp* app = WinApp::instance();
    SetTitle(app ? app->appName() : QString());
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}
