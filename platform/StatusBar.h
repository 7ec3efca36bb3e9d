#pragma once
// The frame's status bar: panes by indicator id, the first the message pane that stretches; the
// others are as wide as their string-table text (their width template) or their own text, whichever
// is wider. Panes take their texts from update-UI (OnUpdateCmdUI) or from SetPaneText, and each may
// have a background colour of its own.
#include "platform/ColorRef.h"
#include "platform/CommandRouting.h"

#include <QStatusBar>

#include <vector>

class QLabel;

constexpr COLORREF kDefaultPaneColour = 0xFFFFFFFF;

class StatusBar : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Replaces the panes (the message pane keeps its text); FALSE without ids.
    BOOL SetIndicators(const UINT* ids, int count);
    std::vector<UINT> GetIndicators() const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const;
    // The index of the pane with id, -1 when the bar has none.
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;
    // kDefaultPaneColour gives the pane the bar's own background again.
    void SetPaneColour(int index, COLORREF colour);
    COLORREF GetPaneColour(int index) const;
    QLabel* paneLabel(int index) const;

    // Update-UI of every pane but the message pane through target's route: a handler's text becomes
    // the pane's, a disabled pane shows nothing; panes without a handler keep their text.
    void OnUpdateCmdUI(CmdTarget* target);

protected:
    // Called after panes, texts or colours changed.
    virtual void panesChanged() {}

private:
    struct Pane {
        UINT id;
        QLabel* label;
        COLORREF colour;
    };
    void sizePane(const Pane& pane);
    std::vector<Pane> m_panes;
};
