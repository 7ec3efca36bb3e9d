#pragma once
// Window messages on Qt: message numbers registered by name (the same number for the same name in the
// whole process), fixed message numbers the code relies on, and posting a message with its two
// parameters to a window from any thread. A window receives them through a MessageTarget.
#include "platform/WinTypes.h"

#include <QEvent>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class TimerTable;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;

constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_USER = 0x0400;

// The number for name: taken from Qt's user event range on first use, the same one afterwards.
// Safe from any thread. An empty name answers 0.
UINT registerWindowMessage(const QString& name);

// A message posted or sent to a window.
class WinMessageEvent : public QEvent {
public:
    WinMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    // The Qt event type every window message travels under.
    static QEvent::Type eventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

// Queues the message for target's thread; callable from any thread. FALSE without a target.
BOOL postMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers the message at once and answers the handler's result (GUI thread only).
LRESULT sendMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The receiving side of a window: its registered-message handlers, its timers by identifier and the
// fixed messages (WM_COMMAND, WM_TIMER). A window class calls handleWindowEvent from event().
class MessageTarget {
public:
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

    explicit MessageTarget(QObject* self);
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    // Window timers: the same identifier again restarts the timer. Ticks arrive in OnTimer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    bool IsTimerSet(UINT_PTR id) const;

    // A handler for one message number (usually a registered one); a later one for the same number
    // replaces it.
    void onMessage(UINT message, MessageHandler handler);

    virtual void OnTimer(UINT_PTR id);
    // WM_COMMAND with the command id in the low word of wParam; TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Every other message: the handler for its number, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // True when e was a window message or one of our timers (then it has been handled).
    bool handleWindowEvent(QEvent* e);

private:
    std::unique_ptr<TimerTable> m_timers;
    std::vector<std::pair<UINT, MessageHandler>> m_handlers;
};
