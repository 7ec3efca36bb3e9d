#pragma once
// CMfcThreadComm: status-bar texts from a worker thread. The worker calls SetStatusBarText; the
// texts are queued and the object's registered message is posted to the bound window, whose
// handler calls ProcessThreadCommMsg on the GUI thread to put them into the status-bar panes.
#include "platform/RegisteredMessage.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class CMfcThreadComm {
public:
    CMfcThreadComm();
    ~CMfcThreadComm();
    CMfcThreadComm(const CMfcThreadComm&) = delete;
    CMfcThreadComm& operator=(const CMfcThreadComm&) = delete;

    // The registered message ("WidgoraThreadComm") posted to the bound window.
    static UINT GetMessage();

    // Binds the window the message goes to (null unbinds).
    void SetWnd(QObject* window);
    QObject* GetWnd() const { return m_wnd; }

    // Any thread: queues the text for a pane (0 the message pane) and posts the message; a text
    // for a pane still queued replaces the queued one.
    void SetStatusBarText(int pane, const QString& text);
    // GUI thread, from the window's handler: hands every queued text to the status bar, in the
    // order queued; answers 0.
    LRESULT ProcessThreadCommMsg(WPARAM wParam, LPARAM lParam);
    // Drops every queued text.
    void DeleteContents();

    // Where the texts go: pane index and text. Without one, the main window's status-bar pane.
    // owner names who installed the sink, so that only it removes it again.
    using StatusSink = std::function<void(int pane, const QString& text)>;
    static void SetStatusSink(StatusSink sink, const void* owner = nullptr);
    // Removes the sink when owner installed it; a sink installed since by another stays.
    static void RemoveStatusSink(const void* owner);

private:
    // Posts the message unless one is on its way (m_lock held).
    void postLocked();

    QPointer<QObject> m_wnd;
    bool m_posted = false;
    std::mutex m_lock;
    std::vector<std::pair<int, QString>> m_queue;
};
