/*
 * Connects controls to the page around them by climbing the parent widgets to the nearest one with
 * the wanted interface. Commands go to the MessageTarget found that way, and context and
 * capabilities come from the ContextOwner. Where no owner encloses the control, the installed
 * resolver is asked for the current context, and without a resolver the answer is null.
 */
#include "CfgWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include "CfgContext.h"
#include "platform/MessageBox.h"

namespace Cfg {

namespace {

const char* const IdProperty = "cfgControlId";

std::function<CUTContext*()>& resolverSlot() {
    static std::function<CUTContext*()> resolver;
    return resolver;
}

template <typename T> T* enclosing(const QWidget* control) {
    // The climb starts at the parent, so a control does not find itself. The window is tested
    // before the loop stops, so a dialog implementing T is found, but the window that owns the
    // dialog is not searched.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (T* t = dynamic_cast<T*>(w))
            return t;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void setControlId(QWidget* control, int id) {
    control->setProperty(IdProperty, id);
}

int controlId(const QWidget* control) {
    // A widget without the property yields an invalid QVariant, which converts to 0.
    return control ? control->property(IdProperty).toInt() : 0;
}

int buttonStyle(const QWidget* control) {
    if (auto* push = qobject_cast<const QPushButton*>(control)) {
        if (push->isCheckable())
            return 0x1003;
        return push->isDefault() ? 1 : 0;
    }
    if (auto* check = qobject_cast<const QCheckBox*>(control))
        return check->isTristate() ? 6 : 3;
    if (qobject_cast<const QRadioButton*>(control))
        return 9;
    return -1;
}

MessageTarget* parentTarget(const QWidget* control) {
    return enclosing<MessageTarget>(control);
}

BOOL sendCommand(QWidget* control, UINT id, UINT code) {
    MessageTarget* target = parentTarget(control);
    return target ? target->OnCommand(id, code, control) : FALSE;
}

ContextOwner* contextOwner(const QWidget* control) {
    return enclosing<ContextOwner>(control);
}

void setCurrentContextResolver(std::function<CUTContext*()> resolver) {
    resolverSlot() = std::move(resolver);
}

CUTContext* currentContext() {
    // The resolver runs on every call, so a change of current document is seen at once.
    return resolverSlot() ? resolverSlot()() : nullptr;
}

CUTContext* contextOf(const QWidget* control) {
    // An owner settles the answer even when it returns null; the current context is not tried
    // after it.
    if (ContextOwner* owner = contextOwner(control))
        return owner->GetUTContextPtr();
    return currentContext();
}

CUTCaps* capsOf(const QWidget* control) {
    if (ContextOwner* owner = contextOwner(control))
        return owner->GetUTCaps();
    CUTContext* context = currentContext();
    return context ? capsOfContext(context) : nullptr;
}

void showMessage(const QString& text) {
    messageBox(text, MB_OK);
}

UINT spinScrollCode(int position, int* delta) {
    if (position == 0)
        position = 49;
    else if (position == 1)
        position = 51;
    // Position 53 gives d = -3 and a page-down, and 50 gives 0 and the thumb code. Positions 0 and
    // 1 were moved next to 50 above, so they come out as single line steps.
    int d = 50 - position;
    *delta = d;
    if (d == 1)
        return SbLineUp;
    if (d == -1)
        return SbLineDown;
    if (d > 1)
        return SbPageUp;
    if (d < -1)
        return SbPageDown;
    return SbThumbPosition;
}

} // namespace Cfg
