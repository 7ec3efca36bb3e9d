/*
 * Lists the channels of the context, one per row, and carries out the channel commands on the
 * selected row. Each row stores its channel id, and the handlers go from row to id to channel.
 * Commands change the context, set the current channel and then call WriteList, which rebuilds all
 * rows and selects the current channel again. While the list is being rebuilt m_bRebuilding
 * silences its state signals, so that filling it is not taken for user input. During a scan,
 * paste, delete and add leave the current channel as it is and do not announce a document change.
 */
#include "CCfgSummaryPage.h"

#include "CCfgChanPanPage.h"
#include "CCfgSummaryRules.h"

#include "setora/controls/CfgControlBuilder.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SummaryRules;

namespace {

enum : int {
    IDC_LIST = 11539,
    IDC_CUT = 11555,
    IDC_EDIT = 11538,
    IDC_STATUS = 11546,
    IDC_DELETE = 11541,
    IDC_ADD = 11548,
    IDC_COPY = 11544,
    IDC_PASTE = 11553,
};

constexpr UINT IDS_NO_SELECTION = 65106;
constexpr UINT IDS_CHANGE_STATUS = 65108;

const StringTableRegistrar g_strings{
    {IDS_NO_SELECTION, "No channel selected - please retry"},
    {IDS_CHANGE_STATUS, "Do you really wish to change the status of this channel"},
    {IDC_LIST, "Double-click to edit channel, SPACE to enable/disable"},
    {IDC_EDIT, "Edit the channel parameters"},
    {IDC_COPY, "Copy the current channel parameters (so can be Pasted to another channel)"},
    {IDC_PASTE, "Paste the \"copied\" channel parameters into the current channel"},
    {IDC_STATUS, "Toggle channel enable/disable"},
};

} // namespace

CCfgSummaryPage::CCfgSummaryPage(QWidget* parent) : CCfgPropertyPage(IDD_SUMMARY_PAGE, parent) {
    setWindowTitle(QStringLiteral("Summary"));
    build();
}

CCfgSummaryPage::~CCfgSummaryPage() = default;

void CCfgSummaryPage::build() {
    auto* grid = new QGridLayout(this);
    m_list = Cfg::makeControl<gxListCtrl>(this, IDC_LIST);
    m_list->setMinimumSize(560, 240);
    grid->addWidget(m_list, 0, 0, 2, 1);
    auto* buttons = new QVBoxLayout;
    const auto add = [&](const QString& text, int id) {
        auto* b = Cfg::makeControl<QPushButton>(text, this, id);
        // In a dialog, Enter presses an auto-default button; switching that off keeps Enter in the
        // list from starting a command.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("Edit"), IDC_EDIT);
    // Kept in a member because its text follows the state of the selected channel.
    m_buttonStatus = add(QStringLiteral("En/Dis (Updated inline)"), IDC_STATUS);
    add(QStringLiteral("Copy"), IDC_COPY);
    add(QStringLiteral("Cut"), IDC_CUT);
    add(QStringLiteral("Paste"), IDC_PASTE);
    add(QStringLiteral("Add"), IDC_ADD);
    add(QStringLiteral("Delete"), IDC_DELETE);
    buttons->addStretch();
    add(QStringLiteral("Apply"), int(Cfg::IdApplyNow));
    add(QStringLiteral("Close"), int(Cfg::IdClose));
    grid->addLayout(buttons, 0, 1, 2, 1);
    connect(m_list, &gxListCtrl::itemStateChanged, this, &CCfgSummaryPage::onItemStateChanged);
    connect(m_list, &gxListCtrl::itemDoubleClicked, this, [this](int) { OnButtonProperties(); });
}

BOOL CCfgSummaryPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    const QStringList titles = columnTitles();
    for (int i = 0; i < titles.size(); ++i)
        m_list->InsertColumn(i, titles[i]);
    // WriteList rewrites this column's title, as it depends on the channels listed.
    m_nXColumn = kXColumn;
    DWORD style = gxListCtrl::GridLines | gxListCtrl::HeaderDragDrop;
    if (m_bCheckBoxMode)
        style |= gxListCtrl::CheckBoxes;
    m_list->SetExtendedStyle(style);
    m_list->Autosize(0);
    return TRUE;
}

BOOL CCfgSummaryPage::OnSetActive() {
    if (!CCfgPropertyPage::OnSetActive())
        return FALSE;
    // The list is written at every activation, so changes made to the channels elsewhere show when
    // the page comes back.
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | gxListCtrl::FullRowSelect);
    WriteList();
    return TRUE;
}

// ---- The list -----------------------------------------------------------------------------------------

void CCfgSummaryPage::WriteList() {
    CUTContext* ctx = GetUTContextPtr();
    // Set before the first change to the list. Without it the SetCheck and SelectItem calls below
    // could come back through onItemStateChanged as if the user had made them.
    m_bRebuilding = true;
    m_list->SetRedraw(FALSE);
    m_list->DeleteAllItems();
    QList<const UTFn7*> shown;
    int selected = -1;
    if (ctx) {
        for (int id : listedChannels(*ctx)) {
            const UTFn7* c = ctx->GetChannel(id);
            const QStringList texts = rowTexts(*c);
            const int row = m_list->InsertItem(m_list->GetItemCount(), texts.value(0));
            for (int col = 1; col < texts.size(); ++col)
                m_list->SetItemText(row, col, texts[col]);
            // Row and channel numbers differ: with channels 1 and 3 listed, row 1 is channel 3.
            // Handlers must go through this value.
            m_list->SetItemData(row, quintptr(id));
            if (m_bCheckBoxMode)
                m_list->SetCheck(row, c->IsEnabled());
            if (id == GetChannel())
                selected = row;
            shown << c;
        }
    }
    // If the current channel is not listed, selected stays -1: no row is selected and the title
    // and current channel stay as they are.
    if (selected >= 0)
        m_list->SelectItem(selected);
    // Needs the full set of listed channels, so it comes after the loop.
    m_list->SetHeaderText(m_nXColumn, xTitle(shown));
    m_list->SetRedraw(TRUE);
    m_list->Autosize(1);
    m_bRebuilding = false;
    // The selected row's effects, once the list stands.
    if (selected >= 0)
        onChannelSelected(int(m_list->GetItemData(selected)));
}

void CCfgSummaryPage::onItemStateChanged(int item, UINT oldState, UINT newState) {
    // One signal can carry a changed check mark, a changed selection or both, so the two are
    // tested separately below.
    if (m_bRebuilding)
        return;
    const int id = int(m_list->GetItemData(item));
    CUTContext* ctx = GetUTContextPtr();
    UTFn7* c = ctx ? ctx->GetChannel(id) : nullptr;
    const UINT oldImage = oldState & gxListCtrl::StateImageMask;
    const UINT newImage = newState & gxListCtrl::StateImageMask;
    // An image of 0 means that the row had or has no check box state, so only a change between two
    // real states enables or disables the channel.
    if (m_bCheckBoxMode && c && oldImage && newImage && oldImage != newImage) {
        c->Enable(newImage == gxListCtrl::Checked);
        if (newState & gxListCtrl::Selected)
            m_buttonStatus->setText(statusButtonText(c->IsEnabled()));
    }
    // Only the step from unselected to selected counts; losing the selection, or a check mark
    // changed on a row already selected, does not run the selection's effects again.
    if (!(oldState & gxListCtrl::Selected) && (newState & gxListCtrl::Selected))
        onChannelSelected(id);
}

void CCfgSummaryPage::onChannelSelected(int channel) {
    CCfgDoc* doc = GetDocPtr();
    // Without a document the title starts with an empty name, as in " - Channel 3".
    const QString title = QString::asprintf("%s - Channel %d", doc ? doc->GetTitle().toUtf8().constData() : "", channel);
    SetTitle(title.toUtf8().constData());
    SetChannel(channel);
    // The A-scan bar is not switched to another channel while a scan runs.
    if (!scanning()) {
        CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
        if (CAscanDlgBar* bar = frame ? frame->GetAscanDlgBar() : nullptr)
            bar->SetChannel(channel);
    }
    CUTContext* ctx = GetUTContextPtr();
    const UTFn7* c = ctx ? ctx->GetChannel(channel) : nullptr;
    // A channel that cannot be found gets the text for a disabled one.
    m_buttonStatus->setText(statusButtonText(c && c->IsEnabled()));
}

// ---- Helpers -----------------------------------------------------------------------------------------

int CCfgSummaryPage::selectedChannel() const {
    // 0 stands for no selection, so a listed channel must not have the id 0.
    const int row = m_list->GetFirstSelectedItem();
    return row < 0 ? 0 : int(m_list->GetItemData(row));
}

int CCfgSummaryPage::requireSelection() {
    // Shows the message itself, so callers need only return when they get 0.
    const int c = selectedChannel();
    if (c == 0)
        messageBox(IDS_NO_SELECTION, MB_OK | MB_ICONEXCLAMATION);
    return c;
}

BOOL CCfgSummaryPage::scanning() const {
    // A hook that has not been set counts as no scan running.
    auto& h = CCfgPropertySheet::hooks();
    return h.scanning && h.scanning() ? TRUE : FALSE;
}

void CCfgSummaryPage::docChanged() {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->OnDocChange();
}

// ---- Commands -----------------------------------------------------------------------------------------

BOOL CCfgSummaryPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked && control) {
        switch (id) {
        case IDC_EDIT:
            OnButtonProperties();
            return TRUE;
        case IDC_COPY:
            OnCopy();
            return TRUE;
        case IDC_CUT:
            OnCut();
            return TRUE;
        case IDC_PASTE:
            OnPaste();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        case IDC_ADD:
            OnInsert();
            return TRUE;
        case IDC_STATUS:
            OnStatus();
            return TRUE;
        default:
            break;
        }
    }
    return CCfgPropertyPage::OnCommand(id, code, control);
}

void CCfgSummaryPage::OnButtonProperties() {
    if (!requireSelection())
        return;
    // The page is found by its class. It needs no channel passed, since selecting the row has
    // already made it the current one.
    if (CCfgPropertySheet* sheet = GetSheet())
        sheet->SetActivePage(&CCfgChanPanPage::staticMetaObject);
}

void CCfgSummaryPage::OnCopy() {
    // Cleared first, so a copy without a selection leaves nothing to paste rather than an older
    // channel.
    m_pCopied.reset();
    const int c = requireSelection();
    CUTContext* ctx = GetUTContextPtr();
    const UTFn7* channel = c && ctx ? ctx->GetChannel(c) : nullptr;
    if (channel)
        m_pCopied = std::make_unique<UTFn7>(*channel);
}

void CCfgSummaryPage::OnCut() {
    // The copy must come first, while the channel still exists. It is an object of its own and
    // outlives the removal, and it stays available for pasting if the deletion is refused or
    // declined.
    OnCopy();
    OnDelete();
}

void CCfgSummaryPage::OnPaste() {
    if (!m_pCopied) {
        messageBox(QStringLiteral("No channel to paste!"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int c = requireSelection();
    CUTContext* ctx = GetUTContextPtr();
    if (!c || !ctx)
        return;
    // Overwrites the selected channel. The copy is kept, so it can be pasted into further
    // channels.
    ctx->SetChannelInfo(c, *m_pCopied);
    if (!scanning()) {
        SetChannel(c);
        docChanged();
    }
    WriteList();
}

void CCfgSummaryPage::OnDelete() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return;
    // Tested before the selection and the confirmation, so the user is not asked about a deletion
    // that cannot happen.
    if (CCfgChanPanPage::RefuseLastChannel(*ctx))
        return;
    const int c = requireSelection();
    if (!c || !CCfgChanPanPage::ConfirmDeleteChannel(c))
        return;
    // Both are taken while the list still shows the removed channel; rowAfterDelete works from
    // these old numbers.
    const int row = m_list->GetFirstSelectedItem();
    const int rows = m_list->GetItemCount();
    ctx->RemoveChannel(c);
    if (!scanning()) {
        // Read again after the removal. WriteList adds its rows in this same order, so an index
        // here is the row that will be selected; the range test covers a list with no such row.
        const QList<int> listed = listedChannels(*ctx);
        const int next = rowAfterDelete(row, rows);
        if (next >= 0 && next < listed.size())
            SetChannel(listed[next]);
        docChanged();
    }
    WriteList();
}

void CCfgSummaryPage::OnInsert() {
    CUTContext* ctx = GetUTContextPtr();
    // A new channel starts as a copy of channel 1, whichever row is selected; without a channel 1
    // nothing is added.
    const UTFn7* first = ctx ? ctx->GetChannel(1) : nullptr;
    if (!first)
        return;
    UTFn7 copy(*first);
    copy.Define(TRUE);
    const int id = ctx->GetFreeChannelID();
    // If the context refuses the new channel, the current channel and the list stay as they were.
    if (!ctx->SetChannelInfo(id, copy))
        return;
    if (!scanning()) {
        SetChannel(id);
        docChanged();
    }
    WriteList();
}

void CCfgSummaryPage::OnStatus() {
    const int c = requireSelection();
    CUTContext* ctx = GetUTContextPtr();
    UTFn7* channel = c && ctx ? ctx->GetChannel(c) : nullptr;
    if (!channel)
        return;
    // The question is asked unless the setting is 0; with no setting stored the default 1 asks.
    // The && skips the message box when it is turned off.
    if (Profile::getInt(QStringLiteral("Warnings"), QStringLiteral("ChannelStatus"), 1) != 0 &&
        messageBox(IDS_CHANGE_STATUS, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    channel->Enable(!channel->IsEnabled());
    SetChannel(c);
    // Rebuilding the list updates the row's texts and check mark and, through onChannelSelected,
    // the text of the status button.
    WriteList();
}
