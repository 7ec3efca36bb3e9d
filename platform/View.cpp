#include "platform/View.h"

#include "platform/ChildFrame.h"
#include "platform/Document.h"

#include <QPainter>

View::View(QWidget* parent) : QWidget(parent), MessageTarget(this) {
    setFocusPolicy(Qt::StrongFocus);
}

View::~View() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void View::setDocument(Document* doc) {
    if (doc == m_pDocument)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    if (doc)
        doc->AddView(this);
}

ChildFrame* View::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<ChildFrame*>(w))
            return f;
    }
    return nullptr;
}

void View::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, LPARAM, QObject*) {
    update();
}

void View::OnDraw(QPainter*) {}

void View::OnActivateView(BOOL, View*, View*) {}

BOOL View::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    if (dispatchOwnCmdMsg(id, code, ui, probe))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, code, ui, probe) : FALSE;
}

BOOL View::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(static_cast<UINT>(wParam & 0xFFFF), CN_COMMAND, nullptr);
}

bool View::event(QEvent* e) {
    if (handleWindowEvent(e))
        return true;
    return QWidget::event(e);
}

void View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnDraw(&painter);
}

void View::focusInEvent(QFocusEvent* e) {
    if (ChildFrame* f = GetParentFrame())
        f->SetActiveView(this);
    QWidget::focusInEvent(e);
}
