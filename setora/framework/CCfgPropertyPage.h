#pragma once
// Base of every settings page: moves data between its controls and the inspection context
// (LoadContext when it becomes active, SaveContext when it is left or applied), applies at once in a
// modeless auto-apply sheet, and steps spin buddies.
#include <QWidget>
#include <functional>

#include "setora/controls/CfgWindow.h"

class CCfgPropertySheet;
class CCfgDoc;

class CCfgPropertyPage : public QWidget, public Cfg::MessageTarget, public Cfg::ContextOwner {
    Q_OBJECT
public:
    // templateId names the page (its tab icon when an icon of that id is registered).
    explicit CCfgPropertyPage(UINT templateId = 0, QWidget* parent = nullptr);

    CCfgPropertySheet* GetSheet() const;
    // The document the page edits: the settings view's, else the application's active document.
    CCfgDoc* GetDocPtr() const;
    CUTContext* GetUTContextPtr() const override;
    CUTCaps* GetUTCaps() const override;
    int GetChannel() const;
    int SetChannel(int channel);
    BOOL GetAutoApply() const;
    BOOL GetHelpLine() const;
    void SetTitle(const char* text);
    UINT templateId() const { return m_templateId; }

    virtual BOOL LoadContext() { return TRUE; }
    // Base: TRUE in a modal sheet; in a modeless one the hardware is configured for the document.
    virtual BOOL SaveContext();
    // Offered the focused control's id first; FALSE lets the sheet show the string-table help.
    virtual BOOL SetHelpText(UINT id);

    virtual BOOL OnInitDialog();
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnOK() {}
    virtual void OnCancel();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;
    void OnButtonClose();

    // What the page needs of the application, filled by the settings view and main frame: the document
    // of a page, the context of a document, and the main frame's hardware configuration (unset: no main
    // frame, so a modeless save fails).
    struct Hooks {
        std::function<CCfgDoc*(const CCfgPropertyPage&)> document;
        std::function<CUTContext*(CCfgDoc*)> context;
        std::function<CUTCaps*(CCfgDoc*)> caps;
        std::function<BOOL(CCfgDoc*)> configureHw;
    };
    static Hooks& hooks();

    bool initialised() const { return m_initialised; }

private:
    // Connects the page's controls to OnCommand (selection changes, clicks, edit focus).
    void hookControls();
    bool eventFilter(QObject* watched, QEvent* event) override;

    UINT m_templateId;
    bool m_initialised = false;
};
