#pragma once
// The pod simulator's view: the log, and the receiver of every protocol message of the held client.

#include "CSimLogView.h"
#include "SimSockets.h"

class CSimOkapoDoc;
class CMainFrame;

class CSimOkapoView : public CSimLogView, public SimMessageSink {
    Q_OBJECT
public:
    CSimOkapoView(CSimOkapoDoc* doc, QWidget* parent = nullptr);

    // Creates the document's server on the given address and port.
    void OnInitialUpdate(CMainFrame* frame, const QHostAddress& address, quint16 port);
    void OnTcpNotify(int wParam, std::unique_ptr<CMsg> msg) override;

private:
    CSimOkapoDoc* m_doc;
};
