/*
 * Carries texts from worker threads to the GUI thread in batches. SetStatusBarText queues under
 * m_lock and posts at most one message; ProcessThreadCommMsg takes the whole queue and hands it to
 * the shared sink, which has a lock of its own.
 */
#include "CMfcThreadComm.h"

#include "platform/MainFrame.h"
#include "platform/WinApp.h"

#include <algorithm>

namespace {

std::mutex g_sinkLock;
CMfcThreadComm::StatusSink g_sink;
const void* g_sinkOwner = nullptr;

// Until the status bar installs its own sink: the main window's panes.
void toMainFrame(int pane, const QString& text) {
    WinApp* app = WinApp::instance();
    if (auto* frame = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr)
        frame->SetPaneText(pane, text);
}

} // namespace

CMfcThreadComm::CMfcThreadComm() = default;
CMfcThreadComm::~CMfcThreadComm() = default;

UINT CMfcThreadComm::GetMessage() {
    static const UINT message = registerWindowMessage(QStringLiteral("WidgoraThreadComm"));
    return message;
}

void CMfcThreadComm::SetWnd(QObject* window) {
    std::lock_guard lock(m_lock);
    m_wnd = window;
    // A message posted to the former window no longer counts, so texts still queued are posted to
    // the new one at once.
    m_posted = false;
    postLocked();
}

void CMfcThreadComm::postLocked() {
    // One message per batch: the handler empties the whole queue.
    if (m_posted || m_queue.empty() || !m_wnd)
        return;
    // A failed post leaves the flag false, and the next text tries again.
    m_posted = postMessage(m_wnd.data(), GetMessage(), 0, 0) != FALSE;
}

void CMfcThreadComm::SetStatusBarText(int pane, const QString& text) {
    std::lock_guard lock(m_lock);
    // A replaced text keeps its place: pane 0 "A", pane 1 "B", pane 0 "C" leaves "C", then "B".
    auto it = std::find_if(m_queue.begin(), m_queue.end(), [pane](const auto& e) { return e.first == pane; });
    if (it != m_queue.end())
        it->second = text;
    else
        m_queue.emplace_back(pane, text);
    postLocked();
}

LRESULT CMfcThreadComm::ProcessThreadCommMsg(WPARAM, LPARAM) {
    std::vector<std::pair<int, QString>> texts;
    {
        std::lock_guard lock(m_lock);
        texts.swap(m_queue);
        // Cleared together with the swap, so a text queued during delivery posts a new message.
        m_posted = false;
    }
    // The sink is copied and called with neither lock held, so it may queue texts or change the
    // sink without a deadlock.
    StatusSink sink;
    {
        std::lock_guard lock(g_sinkLock);
        sink = g_sink;
    }
    for (const auto& [pane, text] : texts) {
        if (sink)
            sink(pane, text);
        else
            toMainFrame(pane, text);
    }
    return 0;
}

void CMfcThreadComm::DeleteContents() {
    std::lock_guard lock(m_lock);
    // m_posted stays as it is: a message on its way finds an empty queue, or brings texts queued
    // since.
    m_queue.clear();
}

void CMfcThreadComm::SetStatusSink(StatusSink sink, const void* owner) {
    std::lock_guard lock(g_sinkLock);
    g_sink = std::move(sink);
    g_sinkOwner = g_sink ? owner : nullptr;
}

void CMfcThreadComm::RemoveStatusSink(const void* owner) {
    std::lock_guard lock(g_sinkLock);
    // A sink installed without an owner is not removed here; only SetStatusSink replaces it.
    if (!owner || owner != g_sinkOwner)
        return;
    g_sink = nullptr;
    g_sinkOwner = nullptr;
}
