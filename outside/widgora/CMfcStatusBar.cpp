/*
 * Reaches the main window's status bar through static calls, turns pane ids into indexes and keeps
 * an optional floating mirror in step. The static calls look the bar up afresh through the
 * application, so they do nothing, or answer FALSE or an empty text, while there is none. Worker
 * texts arrive through the sink the constructor installs. Pane changes reach the mirror through
 * panesChanged, which sends the complete state.
 */
#include "CMfcStatusBar.h"

#include "CMfcThreadComm.h"

#include "platform/MainFrame.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cstdarg>

namespace {

const QString kSection = QStringLiteral("StatusMirror");

CMfcStatusBar* barOf(QWidget* window) {
    auto* frame = dynamic_cast<MainFrame*>(window);
    return frame ? dynamic_cast<CMfcStatusBar*>(frame->GetStatusBarWidget()) : nullptr;
}

int paneOf(CMfcStatusBar* bar, UINT paneId) {
    return paneId == 0 ? 0 : bar->CommandToIndex(paneId);
}

} // namespace

CMfcStatusBar::CMfcStatusBar(QWidget* parent) : StatusBar(parent) {
    // Worker texts (pane index, text) land in this bar's panes and its mirror.
    CMfcThreadComm::SetStatusSink([this](int pane, const QString& text) { SetPaneText(pane, text); }, this);
}

// The sink captures this bar, so it has to go with it. The mirror is a child of the window, not of
// the bar, and is deleted here; the QPointer is null if the window deleted it first.
CMfcStatusBar::~CMfcStatusBar() {
    CMfcThreadComm::RemoveStatusSink(this);
    delete m_pMirror.data();
}

CMfcStatusBar* CMfcStatusBar::GetStatusBar() {
    WinApp* app = WinApp::instance();
    return app ? barOf(app->GetMainWnd()) : nullptr;
}

BOOL CMfcStatusBar::StaticSetIndicators(const UINT* ids, int count) {
    CMfcStatusBar* bar = GetStatusBar();
    if (!bar)
        return FALSE;
    // An unchanged indicator set leaves the panes alone. A negative count compares as an empty
    // list.
    if (bar->GetIndicators() == std::vector<UINT>(ids, ids + std::max(count, 0)))
        return TRUE;
    return bar->SetIndicators(ids, count);
}

void CMfcStatusBar::SetDefaultHelp() {
    SetStatusBarText(0, loadString(AFX_IDS_IDLEMESSAGE));
}

void CMfcStatusBar::SetStatusBarText(UINT stringId) {
    // Only the part before the first line break is shown: "Open a file\nOpen" gives "Open a file".
    SetStatusBarText(0, loadString(stringId).section(QLatin1Char('\n'), 0, 0));
}

void CMfcStatusBar::SetStatusBarText(UINT paneId, const QString& text) {
    if (CMfcStatusBar* bar = GetStatusBar())
        bar->SetPaneText(paneOf(bar, paneId), text);
}

void CMfcStatusBar::SetStatusBarText(UINT paneId, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    SetStatusBarText(paneId, text);
}

void CMfcStatusBar::SetStatusBarColour(UINT paneId, COLORREF colour, BOOL bDefault) {
    if (CMfcStatusBar* bar = GetStatusBar())
        bar->SetPaneColour(paneOf(bar, paneId), bDefault ? kDefaultPaneColour : colour);
}

QString CMfcStatusBar::GetStatusBarText(UINT paneId) {
    CMfcStatusBar* bar = GetStatusBar();
    return bar ? bar->GetPaneText(paneOf(bar, paneId)) : QString();
}

void CMfcStatusBar::RestoreStateFromINI() {
    if (m_pMirror)
        return;
    m_pMirror = new CMfcStatusWnd(window());
    // Filled before it is placed, because the default position below depends on the height its
    // labels need.
    panesChanged();
    // INT_MIN stands for "nothing saved"; -1 would not do, since a screen left of or above the
    // primary one has negative co-ordinates.
    const int left = Profile::getInt(kSection, QStringLiteral("Left"), INT_MIN);
    const int top = Profile::getInt(kSection, QStringLiteral("Top"), INT_MIN);
    // By default just above the bottom left of the main window (of the screen before it shows).
    QRect area = window()->isVisible() ? window()->frameGeometry() : QRect();
    if (area.isEmpty() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    // With an area from left 0 to bottom 1039 and a mirror 30 high, this gives (8, 949).
    QPoint at(area.left() + 8, area.bottom() - m_pMirror->sizeHint().height() - 60);
    if (left != INT_MIN && top != INT_MIN) {
        // A placement off every screen (a display since removed) is not used.
        const QPoint saved(left, top);
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().contains(saved))
                at = saved;
        }
    }
    m_pMirror->move(at);
    m_pMirror->show();
}

void CMfcStatusBar::SaveStateToINI() const {
    if (!m_pMirror)
        return;
    // x() and y() include the window frame, as move() does, so a saved placement comes back
    // without drifting.
    Profile::writeInt(kSection, QStringLiteral("Left"), m_pMirror->x());
    Profile::writeInt(kSection, QStringLiteral("Top"), m_pMirror->y());
}

void CMfcStatusBar::DestroyMirror() {
    if (!m_pMirror)
        return;
    // Saved first, while there is still a window to ask; the delete then clears the QPointer and
    // IsMirrored turns FALSE.
    SaveStateToINI();
    delete m_pMirror.data();
}

void CMfcStatusBar::panesChanged() {
    if (!m_pMirror)
        return;
    std::vector<QString> texts;
    std::vector<COLORREF> colours;
    for (int i = 0; i < GetCount(); ++i) {
        texts.push_back(GetPaneText(i));
        colours.push_back(GetPaneColour(i));
    }
    m_pMirror->ShowPanes(texts, colours);
}
