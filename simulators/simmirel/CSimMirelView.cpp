/*
 * Routes the two request kinds to the document and owns the timer that a start request asks for.
 */
#include "CSimMirelView.h"

#include "CMIRELBoard.h"
#include "CMainFrame.h"
#include "CSimMirelDoc.h"

#include <QTimerEvent>

CSimMirelView::CSimMirelView(CSimMirelDoc* doc, QWidget* parent) : CSimLogView(&doc->model(), parent), m_doc(doc) {}

void CSimMirelView::OnInitialUpdate(CMainFrame* frame, const QHostAddress& address, quint16 port) {
    m_doc->CreateServer(address, port, [frame](int id) { frame->SetTrayIcon(id); });
}

int CSimMirelView::OnIpcRequest() {
    const int result = m_doc->HandleRequest();
    // The flag is taken before the timer is checked, so a repeated start clears it too and does
    // not open a second timer.
    if (m_doc->TakeTimerRequest() && m_timer == 0)
        m_timer = startTimer(20);
    return result;
}

int CSimMirelView::OnDisplayRequest() {
    std::lock_guard lock(m_lock);
    m_doc->SendDisplayData();
    return 0;
}

int CSimMirelView::OnRequest(unsigned kind) {
    if (kind == msgMIREL_IPC)
        return OnIpcRequest();
    if (kind == msgMIREL_Display)
        return OnDisplayRequest();
    return 0;
}

void CSimMirelView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer)
        CSimLogView::timerEvent(event);
}
