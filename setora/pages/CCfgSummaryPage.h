#pragma once
// CCfgSummaryPage: every channel of the set-up in one list, a row per channel. Selecting a row makes
// its channel the sheet's and the live A-scan's; its check box switches the channel on and off at
// once; the buttons edit, copy, cut, paste, add, delete and switch channels. Each row keeps its
// channel's id, so every command acts on the channel the row shows, also when the channel numbers
// have gaps.
#include "setora/framework/CCfgPropertyPage.h"

#include <memory>

class QPushButton;
class UTFn7;
class gxListCtrl;

constexpr UINT IDD_SUMMARY_PAGE = 10220;

class CCfgSummaryPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    explicit CCfgSummaryPage(QWidget* parent = nullptr);
    ~CCfgSummaryPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnButtonProperties();
    void OnCopy();
    void OnCut();
    void OnPaste();
    void OnDelete();
    void OnInsert();
    void OnStatus();

    gxListCtrl* list() const { return m_list; }
    // The channel id of the selected row; 0 without one.
    int selectedChannel() const;
    bool holdsCopy() const { return m_pCopied != nullptr; }

protected:
    // Rebuilds the list from the context and selects the page's channel.
    void WriteList();

private:
    void build();
    void onItemStateChanged(int item, UINT oldState, UINT newState);
    // What selecting the row of a channel does: title, channel, A-scan bar and the En/Dis text.
    void onChannelSelected(int channel);
    // The selected channel, or 0 after telling the operator there is none.
    int requireSelection();
    BOOL scanning() const;
    void docChanged();

    gxListCtrl* m_list = nullptr;
    std::unique_ptr<UTFn7> m_pCopied;
    BOOL m_bCheckBoxMode = TRUE;
    int m_nXColumn = 0;
    QPushButton* m_buttonStatus = nullptr;
    bool m_bRebuilding = false;
};
