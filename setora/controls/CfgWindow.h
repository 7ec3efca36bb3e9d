#pragma once
// What the settings pages, dialogs and their controls say to each other: control identifiers on Qt
// widgets, the command and scroll notifications they pass to their owner, and the owner that gives a
// control its inspection context.
#include <QWidget>
#include <functional>

#include "platform/WinTypes.h"

class CUTContext;
class CUTCaps;

namespace Cfg {

// Command identifiers and notification codes the pages and controls use.
constexpr UINT IdOk = 1;
constexpr UINT IdCancel = 2;
constexpr UINT IdClose = 8;
constexpr UINT IdApplyNow = 12321;
constexpr UINT IdHelpPrompt = 57345; // "For Help, press F1"
constexpr UINT BnClicked = 0;
constexpr UINT CbnSelChange = 1;
constexpr UINT EnSetFocus = 0x100;

// Vertical-scroll codes.
constexpr UINT SbLineUp = 0;
constexpr UINT SbLineDown = 1;
constexpr UINT SbPageUp = 2;
constexpr UINT SbPageDown = 3;
constexpr UINT SbThumbPosition = 4;

// A control's identifier (its string-table entry and its command id); 0 when none was given.
void setControlId(QWidget* control, int id);
int controlId(const QWidget* control);

// The button style of a Qt button as the pages test it: 0 push button, 1 default push button, 3 automatic
// check box, 6 automatic three-state box, 9 automatic radio button, 0x1003 push-like check button;
// -1 for anything that is no button.
int buttonStyle(const QWidget* control);

// Receives the commands and scroll notifications of its child controls.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    // A command from a control (id, notification code, the control). TRUE when handled.
    virtual BOOL OnCommand(UINT id, UINT code, QWidget* control) = 0;
    // A vertical-scroll notification (code, signed position, the control that sent it).
    virtual void OnVScroll(UINT code, int position, QWidget* control) = 0;
};

// Gives the controls inside it their inspection context and capabilities.
class ContextOwner {
public:
    virtual ~ContextOwner() = default;
    virtual CUTContext* GetUTContextPtr() const = 0;
    virtual CUTCaps* GetUTCaps() const = 0;
};

// The nearest enclosing MessageTarget of control within its window, or null.
MessageTarget* parentTarget(const QWidget* control);
// Sends a command to the control's nearest enclosing MessageTarget; FALSE when there is none.
BOOL sendCommand(QWidget* control, UINT id, UINT code);
// The nearest enclosing ContextOwner of control within its window, or null.
ContextOwner* contextOwner(const QWidget* control);

// The context a control outside any settings page belongs to: the main frame's current settings
// document. The main frame installs the resolver; without one there is none.
void setCurrentContextResolver(std::function<CUTContext*()> resolver);
CUTContext* currentContext();

// The context and capabilities a control belongs to: its page's, else the current document's.
CUTContext* contextOf(const QWidget* control);
CUTCaps* capsOf(const QWidget* control);

// Shows a message with an OK button through the message-box service.
void showMessage(const QString& text);

// Maps a spin button's new position to the scroll notification for its buddy: p 0 is taken as 49 and 1
// as 51, d = 50 - p; d = 1 line-up, -1 line-down, > 1 page-up, < -1 page-down, 0 thumb position.
// *delta receives d.
UINT spinScrollCode(int position, int* delta);

} // namespace Cfg
