/*
 * Drives the channel summary page through its list and buttons and checks the effect on the
 * context's channels. The fixture fills the context first and then opens a sheet with the summary
 * and a channel page, because the list is built from the channels present. Selecting a row sets
 * the sheet's channel, and the commands then act on that channel. Messages, answers and configure
 * counts come from the shared page host, so tests clear or compare them around each click.
 */
#include "PageHost.h"

#include "outside/widgora/gxListCtrl.h"
#include "platform/Profile.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgSummaryPage.h"

#include <QPushButton>

#include <functional>

namespace {

// Control ids by which the tests find and click the page's controls.
enum : int {
    kList = 11539,
    kCut = 11555,
    kEdit = 11538,
    kStatus = 11546,
    kDelete = 11541,
    kAdd = 11548,
    kCopy = 11544,
    kPaste = 11553,
};

const char* const kNoSelection = "No channel selected - please retry";

// Public, so the cases of a table reach it.
class SummaryPage : public PageHost {
public:
    // Removes the setting that switches off the status question, so a test that wrote it does not
    // silence the question in later tests.
    void TearDown() override {
        PageHost::TearDown();
        Profile::deleteKey(QStringLiteral("Warnings"), QStringLiteral("ChannelStatus"));
    }
    // n channels numbered by ids, channel k with gain 11 k, each with an enabled peaks gate 1.
    void fill(const QList<int>& ids) {
        // Begins with the default setup and adds channels until there is one for each id.
        // Numbering comes afterwards, since InsertChannel is given the next number in sequence.
        ctx()->SetupDefaults(UT_PULSE_ECHO);
        while (ctx()->GetNumChannels() < ids.size())
            ctx()->InsertChannel(ctx()->GetNumChannels() + 1, 1);
        int k = 0;
        for (UTFn7& c : ctx()->Channels()) {
            c.SetRectifyType(2);
            // The gain follows the position and not the id: fill({1, 2, 5}) gives 11, 22 and 33.
            // Gains can therefore tell which channel was copied or removed. The position is
            // advanced in the last statement, so gain and id belong to the same channel.
            c.SetGain(11.0f * float(k + 1));
            c.SetID(ids[k++]);
        }
    }
    void openSummary() {
        // The channel page is added as well because Edit needs a page to switch to.
        page = new CCfgSummaryPage;
        open({page, new CCfgChanPanPage(IDD_CHAN_PAN_MULTI)});
    }
    gxListCtrl* list() { return page->list(); }
    QString cell(int row, int column) { return list()->GetItemText(row, column); }
    // Lists the gains in channel order, which shows in one comparison what is left after a cut,
    // paste or delete.
    std::vector<float> gains() {
        std::vector<float> g;
        for (const UTFn7& c : ctx()->Channels())
            g.push_back(c.GetGain());
        return g;
    }
    UTFn7* chan(int id) { return ctx()->GetChannel(id); }

    CCfgSummaryPage* page = nullptr;
};

} // namespace

TEST_F(SummaryPage, EveryButtonActsOnTheChannelItsRowShows) {
    // Holds one action and the check of its result. Both take the fixture, since the table is
    // built before the channels and page of its round exist.
    struct Case {
        const char* what;
        std::function<void(SummaryPage&)> act;
        std::function<void(SummaryPage&)> check;
    };
    const Case cases[] = {
        {"Edit opens channel 5 on the channel page", [](SummaryPage& t) { t.click(kEdit); },
         [](SummaryPage& t) {
             auto* chanPage = qobject_cast<CCfgChanPanPage*>(t.sheet->GetActivePage());
             ASSERT_TRUE(chanPage);
             EXPECT_EQ(chanPage->GetChannel(), 5);
             // Channel 5 is third in order, so its gain field must begin with 33.
             EXPECT_TRUE(byId<QLineEdit>(chanPage, 11428)->text().startsWith(QStringLiteral("33 ")));
         }},
        {"En/Dis switches channel 5 off", [](SummaryPage& t) { t.click(kStatus); },
         [](SummaryPage& t) {
             EXPECT_FALSE(t.chan(5)->IsEnabled());
             EXPECT_TRUE(t.chan(2)->IsEnabled());
             EXPECT_FALSE(t.list()->GetCheck(2));
             EXPECT_EQ(byId<QPushButton>(t.page, kStatus)->text(), QStringLiteral("Enable"));
         }},
        {"Copy takes channel 5 and Paste gives it to channel 1",
         [](SummaryPage& t) {
             t.click(kCopy);
             t.list()->SelectItem(0);
             t.click(kPaste);
         },
         [](SummaryPage& t) { EXPECT_EQ(t.gains(), (std::vector<float>{33, 22, 33})); }},
        {"Cut takes channel 5 away", [](SummaryPage& t) { t.click(kCut); },
         [](SummaryPage& t) {
             EXPECT_EQ(t.gains(), (std::vector<float>{11, 22}));
             // Cut must keep the removed channel for pasting; Delete below is checked for the
             // removal alone.
             EXPECT_TRUE(t.page->holdsCopy());
         }},
        {"Delete removes channel 5", [](SummaryPage& t) { t.click(kDelete); },
         [](SummaryPage& t) {
             EXPECT_EQ(t.gains(), (std::vector<float>{11, 22}));
             EXPECT_EQ(t.list()->GetItemCount(), 2);
         }},
        {"the check box switches channel 5 off", [](SummaryPage& t) { t.list()->SetCheck(2, FALSE); },
         [](SummaryPage& t) {
             EXPECT_FALSE(t.chan(5)->IsEnabled());
             EXPECT_TRUE(t.chan(1)->IsEnabled());
         }},
    };
    // Fills and opens anew for each case, because the actions change or remove channels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With these ids the last channel has row 2, position 3 and id 5. A command that mistook a
        // row or position for the id would therefore miss it.
        fill({1, 2, 5});
        openSummary();
        ASSERT_EQ(list()->GetItemCount(), 3);
        EXPECT_EQ(cell(2, 0), QStringLiteral("5"));
        list()->SelectItem(2);
        EXPECT_EQ(sheet->GetChannel(), 5);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("plate.set - Channel 5"));
        EXPECT_EQ(page->selectedChannel(), 5);
        // Drops what opening and selecting may have reported, so the limit of one message applies
        // to the action itself.
        messages.clear();
        c.act(*this);
        EXPECT_TRUE(messages.size() <= 1) << messages.join('|').toStdString();
        c.check(*this);
    }
}

TEST_F(SummaryPage, DeletingTheLastRowSelectsTheRowAbove) {
    fill({1, 2, 3, 4});
    openSummary();
    list()->SelectItem(3);
    click(kDelete);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Do you really want to delete channel 4"));
    EXPECT_EQ(list()->GetItemCount(), 3);
    // Row 3 of four was deleted, so the selection moves up to row 2, which shows channel 3. The
    // sheet's channel and its title must follow.
    EXPECT_EQ(list()->GetFirstSelectedItem(), 2);
    EXPECT_EQ(sheet->GetChannel(), 3);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("plate.set - Channel 3"));

    // No: nothing goes.
    answer = IDNO;
    // With the answer now No, the click must leave the three channels in place.
    click(kDelete);
    EXPECT_EQ(ctx()->GetNumChannels(), 3);
}

TEST_F(SummaryPage, TheOffsetColumnShowsSeparationsUntilAChannelMeasuresPositions) {
    fill({1, 2, 3});
    for (UTFn7& c : ctx()->Channels()) {
        // Display mode 0 is the one listed as TFD. With all channels in it, the column shows the
        // separation, twice the receive probe's offset: 2 × 30 = 60.
        c.GetGate(1)->SetDisplayMode(0);
        c.GetGate(1)->Enable(TRUE);
        c.GetRxProbeInfo()->SetOffsetX(30);
    }
    openSummary();
    EXPECT_EQ(list()->GetHeaderText(13), QStringLiteral("PCS"));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row, 13), QStringLiteral("60")) << row;
        EXPECT_EQ(cell(row, 11), QStringLiteral("TFD")) << row;
    }
    // One channel in another mode is enough to change the column's title to X, and its own cell
    // then shows the plain offset of 30. The channel was changed behind the page's back, so
    // OnSetActive is called to fill the list again.
    chan(2)->GetGate(1)->SetDisplayMode(2);
    page->OnSetActive();
    EXPECT_EQ(list()->GetHeaderText(13), QStringLiteral("X"));
    EXPECT_EQ(cell(1, 13), QStringLiteral("30"));
    EXPECT_EQ(cell(1, 11), QStringLiteral("Pk"));
}

TEST_F(SummaryPage, AClearedCheckBoxDisablesTheChannelWithoutApply) {
    fill({1, 2, 3});
    openSummary();
    // Ticking writes to the channel at once but must not trigger a configure, so the count from
    // before is kept for comparison.
    const int before = configures;
    ASSERT_TRUE(list()->GetCheck(1));
    list()->SetCheck(1, FALSE);
    EXPECT_FALSE(chan(2)->IsEnabled());
    EXPECT_EQ(configures, before);
    list()->SetCheck(1, TRUE);
    EXPECT_TRUE(chan(2)->IsEnabled());
    // A disabled channel's row is listed unticked.
    chan(3)->Enable(FALSE);
    // The list does not watch the channels, so activating the page again brings in the change made
    // above.
    page->OnSetActive();
    EXPECT_FALSE(list()->GetCheck(2));
    EXPECT_TRUE(chan(1)->IsEnabled());
}

TEST_F(SummaryPage, CommandsWithoutASelectionOrACopySayWhy) {
    fill({1, 2});
    openSummary();
    // Takes away the selection made on opening, so the commands have no channel to act on.
    list()->clearSelection();
    struct Case {
        int button;
        QStringList expected;
    };
    // The lists fix the number of messages as well as their text. Paste complains about the
    // missing copy and not about the selection.
    const Case cases[] = {
        {kCut, {kNoSelection, kNoSelection}},
        {kCopy, {kNoSelection}},
        {kPaste, {QStringLiteral("No channel to paste!")}},
        {kStatus, {kNoSelection}},
        {kEdit, {kNoSelection}},
        {kDelete, {kNoSelection}},
    };
    for (const Case& c : cases) {
        messages.clear();
        click(c.button);
        EXPECT_EQ(messages, c.expected) << c.button;
    }
    // None of the refused commands may have changed the channels, and Edit must not have left the
    // page.
    EXPECT_EQ(ctx()->GetNumChannels(), 2);
    EXPECT_EQ(sheet->GetActivePage(), page);

    // The last channel stays.
    fill({1});
    openSummary();
    messages.clear();
    // With a single channel left, Delete gives the error instead of asking, and that must be the
    // sole message.
    click(kDelete);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Delete Error!\n\nAt least one channel must be defined")});
}

TEST_F(SummaryPage, AddCopiesChannelOneAndStatusMayAskOrNot) {
    fill({1, 2});
    openSummary();
    click(kAdd);
    ASSERT_EQ(ctx()->GetNumChannels(), 3);
    // The new channel has gain 11 like channel 1; a copy of the last channel would have 22. It
    // also becomes the selected one, so the status clicks below act on channel 3.
    EXPECT_FLOAT_EQ(chan(3)->GetGain(), 11);
    EXPECT_EQ(sheet->GetChannel(), 3);
    EXPECT_EQ(list()->GetFirstSelectedItem(), 2);

    click(kStatus);
    // Add reported nothing, so the single message is the status question.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Do you really wish to change the status of this channel"));
    EXPECT_FALSE(chan(3)->IsEnabled());
    // With the setting at 0 the status changes without a question: the message count stays at 1
    // while the channel is enabled again.
    Profile::writeInt("Warnings", "ChannelStatus", 0);
    click(kStatus);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(chan(3)->IsEnabled());
    EXPECT_EQ(byId<QPushButton>(page, kStatus)->text(), QStringLiteral("Disable"));

    // Without a channel 1 there is nothing to copy.
    fill({2, 5});
    openSummary();
    // Neither id is 1, although there is a first channel in the list. Add looks for the id, so the
    // count must stay at two.
    click(kAdd);
    EXPECT_EQ(ctx()->GetNumChannels(), 2);
    EXPECT_EQ(list()->GetItemCount(), 2);
}
