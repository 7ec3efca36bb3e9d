#pragma once
// The main program's view base: Edit > Copy and Edit > Copy Image put a picture of the view on the
// clipboard. A view keeps its status-bar indicator set and the texts of its read-out panes; the set
// is installed on the main window's status bar while the view is active, and the panes' update-UI
// shows the texts.
#include "platform/View.h"

#include <map>
#include <vector>

constexpr UINT ID_EDIT_COPY_IMAGE = 32914;
// The read-out panes of the scan views, by string-table id (their width templates).
constexpr UINT kFirstReadOutPane = 62400;
constexpr UINT kLastReadOutPane = 62425;

class CProView : public View {
public:
    explicit CProView(QWidget* parent = nullptr);

    // Copies the view's picture to the clipboard; FALSE without a clipboard.
    virtual BOOL OnEditCopy();

    // The view's panes (first entry the message pane); shown at once while the view is active.
    void InstallIndicators(std::vector<UINT> ids);
    const std::vector<UINT>& GetIndicators() const { return m_Indicators; }
    // A read-out pane's text; shown at once while the view is active and its set holds the pane.
    void SetReadOut(UINT paneId, const QString& text);
    QString GetReadOut(UINT paneId) const;
    // While the view is active: the texts the status bar shows in the view's read-out panes become
    // its read-outs (a worker writes them straight to the bar), so update-UI and a later
    // activation show them again.
    void TakeReadOutsFromBar();
    // Whether the view is the main window's active view.
    BOOL IsActiveView() const;

    // Activation installs the view's set.
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;

private:
    std::vector<UINT> m_Indicators;
    std::map<UINT, QString> m_ReadOuts;
};
