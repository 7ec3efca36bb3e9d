#pragma once
// Base of the set-up dialogs: the focused control's help in status pane 0, tooltips from the string
// table, whole-text selection when an edit gets the focus, and spin buttons that step their buddy edit.
#include <QDialog>
#include <functional>

#include "setora/controls/CfgWindow.h"

class CCfgDialog : public QDialog, public Cfg::MessageTarget {
    Q_OBJECT
public:
    explicit CCfgDialog(QWidget* parent = nullptr);
    CCfgDialog(UINT templateId, QWidget* parent);
    CCfgDialog(const char* templateName, QWidget* parent);
    ~CCfgDialog() override;

    BOOL GetHelpLine() const { return m_helpLine; }
    void SetHelpLine(BOOL on) { m_helpLine = on; }
    // Shows the help line of control (the focused window when null) unless it is the last one shown.
    void SetHelpText(QWidget* control);
    // The capabilities of the active document's context; null when none is reachable.
    CUTCaps* GetUTCaps() const;
    // The tooltip of control from its string-table entry; also shows its status part. FALSE (no text)
    // when the control has no id or no entry.
    BOOL OnToolTips(QWidget* control, QString* text);

    // Runs OnInitDialog, then the dialog modally.
    int DoModal();
    virtual BOOL OnInitDialog();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    UINT templateId() const { return m_templateId; }
    // The dialog's control with that identifier, or null.
    QWidget* GetDlgItem(UINT id) const;
    // The capabilities of the active document, filled by the main frame (unset: none).
    static std::function<CUTCaps*()>& activeCapsHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void hookControls();

    UINT m_templateId = 0;
    BOOL m_helpLine = 1;
    int m_lastHelp = -1;
    bool m_initialised = false;
};
