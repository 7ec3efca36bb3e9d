#pragma once
// The tabbed sheet that holds the settings pages: modeless inside the settings view (its saves configure
// the hardware) or modal for one DoModal (its saves only change the context). Keeps the channel and DAC
// curve the pages share, the disabled tabs, the title and the status-bar help line.
#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>

#include "platform/WinTypes.h"

class CCfgPropertyPage;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QKeyEvent;

class CCfgPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CCfgPropertySheet(QWidget* parent = nullptr);
    CCfgPropertySheet(UINT captionId, QWidget* parent, UINT selectPage = 0);
    CCfgPropertySheet(const QString& caption, QWidget* parent, UINT selectPage = 0);
    ~CCfgPropertySheet() override;

    void AddPage(CCfgPropertyPage* page);
    // Takes the page off the sheet (its tab, its place and its disabled state), leaving the page to
    // the caller; an active page is left first, then the page that now stands in its place becomes
    // active. Nothing happens for a page the sheet does not hold.
    void RemovePage(CCfgPropertyPage* page);
    int GetPageCount() const;
    CCfgPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CCfgPropertyPage* page) const;
    CCfgPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // Activates a page when the active one may be left and the new one loads; FALSE otherwise.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CCfgPropertyPage* page);
    // The first page whose class name is that of cls.
    virtual BOOL SetActivePage(const QMetaObject* cls);

    // Runs the sheet modally; the result is IDOK (1), IDCANCEL (2) or Close (8).
    int DoModal();
    // Creates the sheet modeless inside parent.
    BOOL Create(QWidget* parent);
    void EndDialog(int result);

    virtual void SetTitle(const char* text, UINT style = 0);
    void EnablePage(int index, BOOL enable);
    void EnablePage(CCfgPropertyPage* page, BOOL enable);
    void SetTabText(int index, const char* text);
    void SetTabText(CCfgPropertyPage* page, const char* text);

    BOOL GetModeless() const { return m_modeless; }
    BOOL GetAutoApply() const { return m_modeless && m_autoApply; }
    void SetAutoApply(BOOL on) { m_autoApply = on; }
    BOOL autoApplyFlag() const { return m_autoApply; }
    int GetDac() const { return m_dac; }
    int SetDac(int dac) { return m_dac = dac; }
    int GetChannel() const { return m_channel; }
    int SetChannel(int channel) { return m_channel = channel; }
    BOOL GetHelpLine() const { return m_helpLine; }
    void SetHelpLine(BOOL on) { m_helpLine = on; }

    QTabBar* tabBar() const { return m_tabs; }
    // The Apply button (12321) of a modal sheet; null in a modeless one.
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* okButton() const { return m_ok; }
    bool isRunningModal() const { return m_runningModal; }
    // Whether the Apply button has the focus, or is being pressed (a click gives a button the focus).
    bool applyHasFocus() const;

    // What the sheet needs of the application: the title of the document it edits (empty: none) and the
    // main frame's scanning flag. Filled by the settings view and main frame.
    struct Hooks {
        std::function<QString(const CCfgPropertySheet&)> documentTitle;
        std::function<BOOL()> scanning;
    };
    static Hooks& hooks();

    // The key rules of the sheet (Enter, Escape, Alt+letter); TRUE when the key was consumed.
    BOOL PreTranslateKey(QKeyEvent* event);
    // Selects the first tab whose text holds "&" and the character in either case.
    BOOL SelectByMnemonic(QChar c);

    // A modeless sheet is never closed by Escape.
    void reject() override;

protected:
    virtual BOOL OnInitDialog();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void onTabClicked(int index);
    void onFocusChanged(QWidget* now);
    void onOk();
    void onCancel();
    void onApplyClicked();

    QString m_caption;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QList<CCfgPropertyPage*> m_pages;
    QSet<CCfgPropertyPage*> m_visited;
    int m_active = -1;
    int m_selectPage = 0;

    int m_previousTab = -1;
    QSet<int> m_disabled;
    int m_channel = 1;
    int m_dac = 0;
    int m_lastHelp = -1;
    BOOL m_helpLine = 1;
    BOOL m_autoApply = 1;
    BOOL m_modeless = 1;
    bool m_runningModal = false;
    bool m_switching = false;
    bool m_applyPressed = false;
    QStringList m_pendingTabTexts;
};
