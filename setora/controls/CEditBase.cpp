/*
 * Reads, checks and shows a number in a line edit. A read parses the text, stores the result
 * through Validate and lets the virtual Constrain decide whether it is acceptable, with Refuse
 * reporting a failure. Showing runs the other way: Constrain first, then formatting, then
 * showText. Derived classes supply the limits by overriding Constrain and the wording by
 * overriding GetErrorString.
 */
#include "CEditBase.h"

#include <QKeyEvent>
#include <limits>

#include "CfgContext.h"
#include "EditRules.h"

using EditRules::ReadStatus;

CEditBase::CEditBase(QWidget* parent) : QLineEdit(parent) {}

// Only the text is copied; the allowed characters and the error text stay those of this control.
CEditBase& CEditBase::operator=(const CEditBase& other) {
    if (this != &other)
        setText(other.text());
    return *this;
}

BOOL CEditBase::Get(float* out, int validate) {
    float v = 0;
    if (EditRules::readFloat(text(), &v) != ReadStatus::Ok) {
        if (validate)
            return Refuse();
        v = 0;
    }
    return Validate(out, v, validate);
}

BOOL CEditBase::Get(LONG* out, int validate) {
    LONG v = 0;
    if (EditRules::readLong(text(), &v) != ReadStatus::Ok) {
        if (validate)
            return Refuse();
        v = 0;
    }
    return Validate(out, v, validate);
}

BOOL CEditBase::Get(short* out, int validate) {
    short v = 0;
    if (EditRules::readShort(text(), &v) != ReadStatus::Ok) {
        if (validate)
            return Refuse();
        v = 0;
    }
    return Validate(out, v, validate);
}

// Shows nothing here, because the decimals and suffix are not known at this level; a float edit
// overrides it and calls the three-argument Set.
int CEditBase::Set(float) {
    return 0;
}

int CEditBase::Set(LONG value, const char* suffix) {
    return SetInteger(value, suffix);
}

int CEditBase::Set(short value, const char* suffix) {
    return SetInteger(value, suffix);
}

// Returning 0 means "not clamped", so without an override every number that parses passes
// validation.
int CEditBase::Constrain(float*) {
    return 0;
}
int CEditBase::Constrain(LONG*) {
    return 0;
}
int CEditBase::Constrain(short*) {
    return 0;
}

QString& CEditBase::GetErrorString() {
    return m_error;
}

namespace {

// The value is written to out before the check, so out is filled even when the result is FALSE:
// 3500 in a gate edit limited to 3000 is stored and then refused. Constrain works on a copy, which
// keeps its rounding and clamping out of the caller's value.
template <typename T> BOOL validateValue(CEditBase* edit, T* out, T value, int validate) {
    if (out)
        *out = value;
    if (!validate)
        return TRUE;
    T copy = value;
    if (edit->Constrain(&copy) == 0)
        return TRUE;
    return FALSE;
}

} // namespace

BOOL CEditBase::Validate(LONG* out, LONG value, int validate) {
    return validateValue(this, out, value, validate) ? TRUE : Refuse();
}

BOOL CEditBase::Validate(short* out, short value, int validate) {
    return validateValue(this, out, value, validate) ? TRUE : Refuse();
}

BOOL CEditBase::Validate(float* out, float value, int validate) {
    return validateValue(this, out, value, validate) ? TRUE : Refuse();
}

short CEditBase::GetShort() {
    short v = 0;
    return EditRules::readShort(text(), &v) == ReadStatus::Ok ? v : 0;
}

LONG CEditBase::GetLong() {
    LONG v = 0;
    return EditRules::readLong(text(), &v) == ReadStatus::Ok ? v : 0;
}

float CEditBase::GetFloat() {
    float v = 0;
    return EditRules::readFloat(text(), &v) == ReadStatus::Ok ? v : 0;
}

void CEditBase::SetErrorString(const QString& text) {
    m_error = text;
}

// The result is the inverse of Constrain's: 3500 against a maximum of 3000 is shown as 3000 and
// gives 0. Constrain must run before formatting because it changes value in place.
int CEditBase::Set(float value, int decimals, const char* suffix) {
    int clamped = Constrain(&value);
    QString s = EditRules::formatFloat(value, decimals);
    if (suffix)
        s += QString::fromUtf8(suffix);
    showText(s);
    return clamped == 0 ? 1 : 0;
}

// The type T picks the Constrain overload, so short and LONG edits each meet their own limits.
template <typename T> int CEditBase::SetInteger(T value, const char* suffix) {
    int clamped = Constrain(&value);
    QString s = QString::number(value);
    if (suffix)
        s += QString::fromUtf8(suffix);
    showText(s);
    return clamped == 0 ? 1 : 0;
}

void CEditBase::showText(const QString& s) {
    setText(s);
    // With the focus here the whole text is selected again, so the next typed character replaces
    // the value instead of being added to it.
    if (hasFocus()) {
        selectAll();
        end(true);
        selectAll();
    }
    repaint();
}

CUTCaps* CEditBase::GetUTCaps() const {
    return Cfg::capsOf(this);
}

CUTContext* CEditBase::GetUTContext() const {
    return Cfg::contextOf(this);
}

void CEditBase::OnVScroll(UINT, int, QWidget*) {}

// GetErrorString is virtual and may build its text at this moment from the current limits. An
// empty text makes the refusal silent and leaves the focus where it was.
BOOL CEditBase::Refuse() {
    const QString& message = GetErrorString();
    if (message.isEmpty())
        return FALSE;
    setFocus();
    Cfg::showMessage(message);
    return FALSE;
}

void CEditBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        bool down = event->key() == Qt::Key_PageDown;
        // The value has to be stepped before the apply command goes out, otherwise the receiver
        // would read the old number.
        OnVScroll(down ? Cfg::SbPageDown : Cfg::SbPageUp, down ? -10 : 10, this);
        Cfg::sendCommand(this, Cfg::IdApplyNow, 0);
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Control characters below 32, such as Backspace, and Ctrl or Alt combinations bypass the
    // filter. Pasted text can therefore hold other characters, which is why Get still has to check
    // what it parses.
    if (!m_allowed.isEmpty() && !typed.isEmpty() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : typed) {
            if (c.unicode() >= 32 && !m_allowed.contains(c)) {
                // Accepting the event drops the key here and keeps it from travelling on to the
                // parent widget.
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CEditBase::keyReleaseEvent(QKeyEvent* event) {
    // The final release of a page key reaches the line edit as the matching arrow key; releases
    // produced by auto-repeat pass unchanged.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        QKeyEvent arrow(QEvent::KeyRelease, event->key() == Qt::Key_PageDown ? Qt::Key_Down : Qt::Key_Up,
                        Qt::NoModifier);
        QLineEdit::keyReleaseEvent(&arrow);
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}
