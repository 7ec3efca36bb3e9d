/*
 * Carries numbered window messages over Qt events. A posted or sent message becomes a
 * WinMessageEvent of one shared event type, and handleWindowEvent unpacks it on the receiving
 * side: WM_TIMER and WM_COMMAND go to their own virtual functions, other numbers to WindowProc,
 * which tries the handlers and then DefWindowProc. Ticks of the window's own timers end in OnTimer
 * as well.
 */
#include "platform/RegisteredMessage.h"

#include "platform/TimerTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTimerEvent>

namespace {
QMutex& registryMutex() {
    static QMutex m;
    return m;
}
QHash<QString, UINT>& registry() {
    static QHash<QString, UINT> names;
    return names;
}
} // namespace

UINT registerWindowMessage(const QString& name) {
    if (name.isEmpty())
        return 0;
    // Held from the lookup to the insert, so two threads asking for the same new name cannot
    // register it twice.
    QMutexLocker lock(&registryMutex());
    auto& names = registry();
    auto it = names.constFind(name);
    if (it != names.constEnd())
        return it.value();
    // Qt answers -1 when its user range is used up. Nothing is stored then, and the caller gets 0
    // as for an empty name.
    const int id = QEvent::registerEventType();
    if (id < 0)
        return 0;
    names.insert(name, static_cast<UINT>(id));
    return static_cast<UINT>(id);
}

WinMessageEvent::WinMessageEvent(UINT msg, WPARAM w, LPARAM l)
    : QEvent(eventType()), message(msg), wParam(w), lParam(l) {}

QEvent::Type WinMessageEvent::eventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

BOOL postMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!target)
        return FALSE;
    // The event must be on the heap: the queue owns it and deletes it after delivery.
    QCoreApplication::postEvent(target, new WinMessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT sendMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!target)
        return 0;
    // This one can live on the stack, because sendEvent returns only after delivery. The result
    // stays 0 when nobody sets it.
    WinMessageEvent e(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &e);
    return e.result;
}

MessageTarget::MessageTarget(QObject* self) : m_timers(std::make_unique<TimerTable>(self)) {}

MessageTarget::~MessageTarget() = default;

UINT_PTR MessageTarget::SetTimer(UINT_PTR id, UINT elapseMs) {
    return m_timers->setTimer(id, elapseMs);
}

BOOL MessageTarget::KillTimer(UINT_PTR id) {
    return m_timers->killTimer(id);
}

bool MessageTarget::IsTimerSet(UINT_PTR id) const {
    return m_timers->isRunning(id);
}

void MessageTarget::onMessage(UINT message, MessageHandler handler) {
    for (auto& entry : m_handlers) {
        if (entry.first == message) {
            entry.second = std::move(handler);
            return;
        }
    }
    m_handlers.emplace_back(message, std::move(handler));
}

void MessageTarget::OnTimer(UINT_PTR) {}

BOOL MessageTarget::OnCommand(WPARAM, LPARAM) {
    return FALSE;
}

LRESULT MessageTarget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const auto& entry : m_handlers) {
        // An empty handler counts as none, so its message falls through to DefWindowProc.
        if (entry.first == message && entry.second)
            return entry.second(wParam, lParam);
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT MessageTarget::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

bool MessageTarget::handleWindowEvent(QEvent* e) {
    if (e->type() == QEvent::Timer) {
        UINT_PTR id = 0;
        // A tick the table does not know is left to the window's other event handling.
        if (!m_timers->identify(static_cast<QTimerEvent*>(e), &id))
            return false;
        OnTimer(id);
        return true;
    }
    if (e->type() != WinMessageEvent::eventType())
        return false;
    auto* m = static_cast<WinMessageEvent*>(e);
    switch (m->message) {
    case WM_TIMER:
        OnTimer(m->wParam);
        m->result = 0;
        break;
    case WM_COMMAND:
        m->result = OnCommand(m->wParam, m->lParam) ? 1 : 0;
        break;
    default:
        m->result = WindowProc(m->message, m->wParam, m->lParam);
        break;
    }
    // A window message counts as handled even when no handler was found for its number.
    return true;
}
