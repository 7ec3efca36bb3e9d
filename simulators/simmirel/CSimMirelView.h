#pragma once
// The card simulator's view: the log, and the receiver of the card's two request kinds. Display data
// is built under the view's lock; START_UT and START_VC start the display timer (id 128, 20 ms),
// whose ticks do nothing and which runs until the view goes.
#include "CSimLogView.h"

#include <QHostAddress>

#include <mutex>

class CSimMirelDoc;
class CMainFrame;

class CSimMirelView : public CSimLogView {
    Q_OBJECT
public:
    explicit CSimMirelView(CSimMirelDoc* doc, QWidget* parent = nullptr);

    // Creates the document's TCP server on the given address and port.
    void OnInitialUpdate(CMainFrame* frame, const QHostAddress& address, quint16 port);

    // A request waits in shared memory: 1 when answered, 0 for an unknown code or a failed reply.
    int OnIpcRequest();
    // Acquisition data is wanted in shared memory; always 0.
    int OnDisplayRequest();
    // Both request kinds by their number (msgMIREL_IPC, msgMIREL_Display); 0 for another.
    int OnRequest(unsigned kind);
    bool HasDisplayTimer() const { return m_timer != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CSimMirelDoc* m_doc;
    std::recursive_mutex m_lock;
    int m_timer = 0;
};
