/*
 * Links a widget to its document, routes commands and messages, and sends both screen and paper
 * through OnDraw. paintEvent calls it with a painter on the widget, the base OnPrint with the
 * job's painter. Attaching and detaching go through Document's AddView and RemoveView, and the
 * destructor detaches as well.
 */
#include "platform/View.h"

#include "platform/ChildFrame.h"
#include "platform/Document.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/PrintPreview.h"
#include "platform/WinApp.h"

#include <QPainter>
#include <QPrinter>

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
    // m_pDocument is not set here; that is left to Document, a friend of this class.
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

BOOL View::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

BOOL View::DoPreparePrinting(CPrintInfo* info) {
    if (!info)
        return FALSE;
    info->m_pd.printer = info->GetPrinter();
    if (m_pDocument && !m_pDocument->GetTitle().isEmpty())
        info->GetPrinter()->setDocName(m_pDocument->GetTitle());
    // A direct job or a preview stops here, with printer and document name already set but no
    // dialog shown.
    if (info->m_bDirect || info->m_bPreview)
        return TRUE;
    info->m_pd.title = QStringLiteral("Print");
    return runPrintDialog(info->m_pd) ? TRUE : FALSE;
}

void View::OnBeginPrinting(QPainter*, CPrintInfo*) {}

void View::OnPrepareDC(QPainter*, CPrintInfo* info) {
    // 0xFFFF stands for an unknown last page: page 1 gives TRUE and page 2 FALSE. With a last page
    // of 5 it stays TRUE even on page 6, so the end of the range is not checked here.
    if (info)
        info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}

void View::OnPrint(QPainter* dc, CPrintInfo*) {
    OnDraw(dc);
}

void View::OnEndPrinting(QPainter*, CPrintInfo*) {}

void View::OnEndPrintPreview(QPainter* dc, CPrintInfo* info) {
    OnEndPrinting(dc, info);
}

void View::OnFilePrint(BOOL direct) {
    printloop::printJob(*this, direct != FALSE);
}

void View::OnFilePrintPreview() {
    auto info = std::make_unique<CPrintInfo>();
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info.get()))
        return;
    WinApp* app = WinApp::instance();
    QWidget* owner = app && app->GetMainWnd() ? app->GetMainWnd() : window();
    auto* preview = new PrintPreviewWindow(this, std::move(info), owner);
    preview->show();
}

BOOL View::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    // The view's own handlers go first, so they win over the document's for the same id.
    if (dispatchOwnCmdMsg(id, code, ui, probe))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, code, ui, probe) : FALSE;
}

BOOL View::OnCommand(WPARAM wParam, LPARAM) {
    // Just the low 16 bits are the id: 0x1E100 is routed as 0xE100.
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
