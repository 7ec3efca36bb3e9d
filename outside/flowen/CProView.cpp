/*
 * Gives a view its copy command and its own status-bar texts. Texts are stored in the view first
 * and reach the bar only while the view is active, so several views can share one bar. Activation
 * puts the stored set and texts back. Texts written directly to the bar have to be fetched into
 * the view, or the next update shows the older stored ones.
 */
#include "CProView.h"

#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MainFrame.h"
#include "platform/WinApp.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

CProView::CProView(QWidget* parent) : View(parent) {
    onCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    onCommand(ID_EDIT_COPY_IMAGE, [this] { OnEditCopy(); });
    // The whole pane range is routed here, but panes outside the view's current set are left
    // untouched.
    onUpdateCommandUIRange(kFirstReadOutPane, kLastReadOutPane, [this](CmdUI* ui) {
        if (std::find(m_Indicators.begin(), m_Indicators.end(), ui->m_nID) != m_Indicators.end())
            ui->SetText(GetReadOut(ui->m_nID));
    });
}

BOOL CProView::OnEditCopy() {
    // The clipboard needs a GUI application; the cast fails when there is none or only a
    // QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return FALSE;
    clipboard->setPixmap(grab());
    return TRUE;
}

BOOL CProView::IsActiveView() const {
    WinApp* app = WinApp::instance();
    auto* main = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
    return main && main->GetActiveView() == this ? TRUE : FALSE;
}

void CProView::InstallIndicators(std::vector<UINT> ids) {
    m_Indicators = std::move(ids);
    // An inactive view only remembers the set, so it does not overwrite the bar of the active one.
    if (IsActiveView() && !m_Indicators.empty()) {
        CMfcStatusBar::StaticSetIndicators(m_Indicators.data(), int(m_Indicators.size()));
        for (UINT id : m_Indicators) {
            if (id != 0)
                CMfcStatusBar::SetStatusBarText(id, GetReadOut(id));
        }
    }
}

void CProView::SetReadOut(UINT paneId, const QString& text) {
    // The text is stored before the check, so one set while the view is inactive appears on its
    // next activation.
    m_ReadOuts[paneId] = text;
    if (IsActiveView() && std::find(m_Indicators.begin(), m_Indicators.end(), paneId) != m_Indicators.end())
        CMfcStatusBar::SetStatusBarText(paneId, text);
}

QString CProView::GetReadOut(UINT paneId) const {
    const auto it = m_ReadOuts.find(paneId);
    return it == m_ReadOuts.end() ? QString() : it->second;
}

void CProView::TakeReadOutsFromBar() {
    CMfcStatusBar* bar = IsActiveView() ? CMfcStatusBar::GetStatusBar() : nullptr;
    if (!bar)
        return;
    for (UINT id : m_Indicators) {
        // Index 0 is the message pane, whose text is no read-out, so only later panes are taken
        // over.
        const int index = bar->CommandToIndex(id);
        if (id != 0 && index > 0)
            m_ReadOuts[id] = bar->GetPaneText(index);
    }
}

void CProView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    View::OnActivateView(activate, activateView, deactiveView);
    // The set is passed by value, so handing over the member makes a copy that is then moved back
    // into it.
    if (activate && activateView == this)
        InstallIndicators(m_Indicators);
}
