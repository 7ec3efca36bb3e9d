#pragma once
// Base of the validated single-line edits of the settings pages and dialogs: filters typed keys, shows a
// value with fixed decimals and a unit suffix, reads the leading number back and, when asked to validate,
// refuses a value outside the control's limits with a message naming them.
#include <QLineEdit>
#include <QString>

#include "CfgWindow.h"
#include "platform/WinTypes.h"

class CEditBase : public QLineEdit, public Cfg::MessageTarget {
    Q_OBJECT
public:
    explicit CEditBase(QWidget* parent = nullptr);

    // Copies the other control's window text.
    virtual CEditBase& operator=(const CEditBase& other);
    virtual int Init() { return 1; }

    // Reads the leading number of the text and validates it (validate != 0). A validated read refuses,
    // with the range message, a text without a leading number, a value outside the value's type and a
    // value that is not finite; an unvalidated read of such a text gives 0.
    virtual BOOL Get(float* out, int validate);
    virtual BOOL Get(LONG* out, int validate);
    virtual BOOL Get(short* out, int validate);
    virtual int Set(float value);
    virtual int Set(LONG value, const char* suffix);
    virtual int Set(short value, const char* suffix);
    // Bring a value onto the control's grid and limits: 1 when the limits changed it.
    virtual int Constrain(float* value);
    virtual int Constrain(LONG* value);
    virtual int Constrain(short* value);
    virtual QString& GetErrorString();
    virtual BOOL Validate(LONG* out, LONG value, int validate);
    virtual BOOL Validate(short* out, short value, int validate);
    virtual BOOL Validate(float* out, float value, int validate);

    // Unvalidated reads; 0 when the text holds no number that fits.
    short GetShort();
    LONG GetLong();
    float GetFloat();
    void SetErrorString(const QString& text);
    // Shows value constrained, with decimals (trailing zeros stripped when decimals is not 0) and the
    // suffix. Returns 1 when the value lay within the limits, 0 when it is shown clamped.
    int Set(float value, int decimals, const char* suffix);

    // The capabilities and context the control belongs to (its page's, else the current document's).
    CUTCaps* GetUTCaps() const;
    CUTContext* GetUTContext() const;

    // The allowed characters; empty lets every character through.
    const QString& allowedCharacters() const { return m_allowed; }

    // Stepping: a vertical-scroll notification with a signed position.
    void OnVScroll(UINT code, int position, QWidget* control) override;
    BOOL OnCommand(UINT, UINT, QWidget*) override { return FALSE; }

protected:
    // Shows the error text (when not empty) after putting the focus here; always FALSE.
    BOOL Refuse();
    // Shows an integer with "%d" and the suffix; shared by the integer Set overloads.
    template <typename T> int SetInteger(T value, const char* suffix);
    void showText(const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    QString m_allowed;
    QString m_error;
};
