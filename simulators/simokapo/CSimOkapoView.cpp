/*
 * Makes the view the receiver of the pod's messages and hands each one to the document, which also
 * sends the reply.
 */
#include "CSimOkapoView.h"

#include "CMainFrame.h"
#include "CSimOkapoDoc.h"
#include "SimLog.h"

CSimOkapoView::CSimOkapoView(CSimOkapoDoc* doc, QWidget* parent)
    : CSimLogView(&doc->model(), parent), m_doc(doc) {}

void CSimOkapoView::OnInitialUpdate(CMainFrame* frame, const QHostAddress& address, quint16 port) {
    // The callback keeps the bare frame pointer, so the frame must outlive the server.
    m_doc->CreateServer(this, address, port, [frame](int id) { frame->SetTrayIcon(id); });
}

void CSimOkapoView::OnTcpNotify(int wParam, std::unique_ptr<CMsg> msg) {
    if (wParam != 0) {
        AppendLog("OnTcpNotify: unknown/unsupported wParam=%d\r\n", wParam);
        return;
    }
    if (msg)
        m_doc->HandleMessage(*msg);
}
