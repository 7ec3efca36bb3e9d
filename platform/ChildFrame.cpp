/*
 * Implements the life of an MDI child window: showing, titling, command routing and closing. A
 * close request reaches closeEvent, which refuses Qt's own close and calls OnClose; that asks the
 * document and then either closes the document or calls DestroyWindow. The active view pointer
 * ties these steps together, since the document is found through it. Commands go to the active
 * view first and then to the frame's own handlers.
 */
#include "platform/ChildFrame.h"

#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent), MessageTarget(this) {
    // Qt must not delete the frame on close, because DestroyWindow detaches the views first and
    // schedules the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildFrame::~ChildFrame() {
    if (MainFrame* main = GetMDIFrame())
        main->childFrameGone(this);
    // Reached with a view only if DestroyWindow did not run before. The view is a child widget and
    // still exists here, as Qt deletes children after this body.
    if (m_pViewActive)
        m_pViewActive->setDocument(nullptr);
}

void ChildFrame::setView(View* view) {
    setWidget(view);
    // The first view is set without notification, so OnActivateView is not called for it here.
    SetActiveView(view, FALSE);
}

void ChildFrame::SetActiveView(View* view, BOOL notify) {
    if (view == m_pViewActive)
        return;
    View* old = m_pViewActive;
    // The pointer changes before the notifications, so a handler that asks the frame already gets
    // the new view. The old view is told first.
    m_pViewActive = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

Document* ChildFrame::GetActiveDocument() const {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

MainFrame* ChildFrame::GetMDIFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* m = dynamic_cast<MainFrame*>(w))
            return m;
    }
    return nullptr;
}

void ChildFrame::ActivateFrame(int nCmdShow) {
    switch (nCmdShow) {
    case SW_HIDE:
        hide();
        // Hiding returns early, because a hidden frame must not be activated below.
        return;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
        showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        showNormal();
        break;
    default:
        show();
        break;
    }
    MDIActivate();
}

void ChildFrame::OnUpdateFrameTitle(BOOL) {
    Document* doc = GetActiveDocument();
    if (!doc) {
        return;
    }
    QString title = doc->GetTitle();
    QList<ChildFrame*> frames;
    for (View* v : doc->views()) {
        ChildFrame* f = v->GetParentFrame();
        // A frame may hold several views of the document but counts once, and destroyed frames no
        // longer count. With two live frames a title "Scan" becomes "Scan:1" and "Scan:2", in the
        // order of the document's views.
        if (f && !f->isDestroyed() && !frames.contains(f))
            frames << f;
    }
    if (frames.size() > 1)
        title += QStringLiteral(":%1").arg(frames.indexOf(this) + 1);
    setWindowTitle(title);
}

void ChildFrame::OnMDIActivate(BOOL activate, ChildFrame*, ChildFrame*) {
    if (m_pViewActive)
        m_pViewActive->OnActivateView(activate, m_pViewActive, m_pViewActive);
}

void ChildFrame::OnClose() {
    Document* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc && doc->m_bAutoDelete) {
        bool other = false;
        for (View* v : doc->views()) {
            ChildFrame* f = v->GetParentFrame();
            if (f && f != this && !f->isDestroyed())
                other = true;
        }
        if (!other) {
            // For an auto-delete document without another live frame, closing is left wholly to
            // the document; PreCloseFrame and DestroyWindow are not called from here.
            doc->OnCloseDocument();
            return;
        }
    }
    if (doc)
        doc->PreCloseFrame(this);
    DestroyWindow();
}

void ChildFrame::DestroyWindow() {
    if (m_bDestroyed)
        return;
    // Set before anything else, so a nested call returns at once and other frames stop counting
    // this one.
    m_bDestroyed = true;
    hide();
    if (m_pViewActive) {
        View* v = m_pViewActive;
        // Cleared before the view leaves its document, so code called from there finds no active
        // view, and the destructor does not detach it again.
        m_pViewActive = nullptr;
        v->setDocument(nullptr);
    }
    // Views in splitters or panes of the frame leave too (View has no meta-object of its own).
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* v = dynamic_cast<View*>(w))
            v->setDocument(nullptr);
    }
    // The main frame has to be told before removeSubWindow, which takes away the parent that
    // GetMDIFrame searches from.
    if (MainFrame* main = GetMDIFrame())
        main->childFrameGone(this);
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    // Deletion waits for the event loop, so callers such as OnClose and closeEvent can still
    // return through a live object.
    deleteLater();
}

void ChildFrame::MDIActivate() {
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    else
        activateWindow();
}

void ChildFrame::MDIMaximize() {
    showMaximized();
}

void ChildFrame::MDIRestore() {
    showNormal();
}

BOOL ChildFrame::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, ui, probe))
        return TRUE;
    return dispatchOwnCmdMsg(id, code, ui, probe);
}

BOOL ChildFrame::OnCommand(WPARAM wParam, LPARAM) {
    // The low 16 bits carry the command id and the rest is dropped: 0x1E101 gives 0xE101.
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    // The active frame uses the main frame's routing. Any other frame offers the command to itself
    // and then to the application.
    if (MainFrame* main = GetMDIFrame(); main && main->MDIGetActive() == this)
        return main->routeCommand(id);
    if (OnCmdMsg(id, CN_COMMAND, nullptr))
        return TRUE;
    WinApp* app = WinApp::instance();
    return app ? app->OnCmdMsg(id, CN_COMMAND, nullptr) : FALSE;
}

bool ChildFrame::event(QEvent* e) {
    if (handleWindowEvent(e))
        return true;
    return QMdiSubWindow::event(e);
}

void ChildFrame::closeEvent(QCloseEvent* e) {
    // The frame goes only through DestroyWindow, never by Qt's own close.
    e->ignore();
    if (!m_bDestroyed)
        OnClose();
}

FixedChildFrame::FixedChildFrame(QWidget* parent) : ChildFrame(parent) {
    // The customised flags leave out the maximise button, matching ActivateFrame, which turns a
    // maximise request into a normal show.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

void FixedChildFrame::ActivateFrame(int nCmdShow) {
    if (nCmdShow == SW_SHOWMAXIMIZED)
        nCmdShow = SW_SHOWNORMAL;
    fitToView();
    ChildFrame::ActivateFrame(nCmdShow);
}

void FixedChildFrame::fitToView() {
    if (QWidget* w = widget()) {
        const QSize inner = w->sizeHint().expandedTo(w->minimumSizeHint());
        const QMargins m = contentsMargins();
        const QSize outer = inner + QSize(m.left() + m.right(), m.top() + m.bottom());
        // A view hint of 100 x 80 with margins of 4 on each side gives 108 x 88, enlarged if the
        // frame's own minimum is bigger. The fixed size also stops the user from resizing.
        setFixedSize(outer.expandedTo(minimumSizeHint()));
    }
}
