#pragma once
// The main frame's status bar as the views use it: a view installs its indicator set (the first
// entry the message pane, the others read-out panes by string-table id, each as wide as its text),
// writes texts and colours to a pane by id, puts prompts in the message pane and restores its
// default help. Texts a worker sends through CMfcThreadComm land in its panes by index. The bar
// can be mirrored in a floating window whose placement the profile keeps.
#include "CMfcStatusWnd.h"

#include "platform/StatusBar.h"

#include <QPointer>

class CMfcStatusBar : public StatusBar {
public:
    explicit CMfcStatusBar(QWidget* parent = nullptr);
    ~CMfcStatusBar() override;

    // The application's main window's status bar, or null.
    static CMfcStatusBar* GetStatusBar();

    // Installs a view's panes on the main window's status bar; FALSE without one.
    static BOOL StaticSetIndicators(const UINT* ids, int count);
    // The message pane shows the default help text ("For Help, press F1").
    static void SetDefaultHelp();
    // The message pane shows string-table entry stringId (its status part).
    static void SetStatusBarText(UINT stringId);
    // Pane paneId (0: the message pane) shows text; nothing when the bar has no such pane.
    static void SetStatusBarText(UINT paneId, const QString& text);
    static void SetStatusBarText(UINT paneId, const char* format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(2, 3);
    // Pane paneId's background; with bDefault (or colour kDefaultPaneColour) the bar's own again.
    static void SetStatusBarColour(UINT paneId, COLORREF colour, BOOL bDefault);
    // The text pane paneId shows, empty without the pane.
    static QString GetStatusBarText(UINT paneId);

    // The floating mirror, or null while the bar is not mirrored.
    CMfcStatusWnd* GetMirror() const { return m_pMirror.data(); }
    BOOL IsMirrored() const { return m_pMirror ? TRUE : FALSE; }
    // Creates and shows the mirror at the placement the profile keeps (beside the bar the first time).
    void RestoreStateFromINI();
    // Saves the mirror's placement to the profile and destroys it.
    void DestroyMirror();
    // Writes the mirror's placement to the profile.
    void SaveStateToINI() const;

protected:
    void panesChanged() override;

private:
    QPointer<CMfcStatusWnd> m_pMirror;
};
