#pragma once
// How a scan document answers a close or a save prompt while one of its views scans: the scanning view
// is sent Scan > Stop/Abort and the request is refused (the operator asks again once the scan ended).
// View is a scan view class with HasScanThread(), its lock m_Lock and the flags m_bPause and m_bStop
// (or the stop state m_nStop).
#include "shell/ScanStart.h"

#include "platform/Document.h"
#include "platform/RegisteredMessage.h"

#include <mutex>

namespace scanviewstop {

// Every view of type View that scans gets Stop/Abort; the others get their pause and stop flags set,
// so that nothing starts once the frame closes. TRUE when a view was scanning (the close is refused).
template <class View>
bool stopForClose(Document& doc) {
    bool refused = false;
    for (auto* v : doc.views()) {
        auto* view = dynamic_cast<View*>(v);
        if (!view)
            continue;
        if (!view->HasScanThread()) {
            std::lock_guard<std::recursive_mutex> lock(view->m_Lock);
            view->m_bPause = 1;
            if constexpr (requires { view->m_nStop; })
                view->m_nStop = 1;
            else
                view->m_bStop = 1;
        } else {
            postMessage(view, WM_COMMAND, ID_SCAN_STOP);
            refused = true;
        }
    }
    return refused;
}

// TRUE, after sending it Stop/Abort, when the document's first view is a View that scans.
template <class View>
bool stopForSavePrompt(Document& doc) {
    auto* view = dynamic_cast<View*>(doc.GetFirstView());
    if (!view || !view->HasScanThread())
        return false;
    postMessage(view, WM_COMMAND, ID_SCAN_STOP);
    return true;
}

} // namespace scanviewstop
