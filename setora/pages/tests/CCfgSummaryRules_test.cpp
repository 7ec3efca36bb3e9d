/*
 * Checks how a channel is turned into the texts of a summary row, and the small rules the list
 * needs around it. Most tests start from one sample channel whose gate function is varied, since
 * the shown gate decides several columns and whether the offset is a position or a separation. The
 * last test uses a full context to cover which channels are listed and which row is selected after
 * a delete.
 */
#include "setora/pages/CCfgSummaryRules.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

using namespace SummaryRules;

namespace {

// A channel with probes 1 and 2, the receive probe at X 15, Y -4, 45 degrees, delay 3.4 µs, and one
// gate 2 of the function given (none for -1).
UTFn7 channel(int function) {
    UTFn7 c(7);
    c.SetGain(20.3f);
    c.SetPulseWidth(150);
    c.SetVelocity(3240);
    c.SetDACCurveID(2);
    c.GetTxProbeInfo()->SetID(1);
    c.GetRxProbeInfo()->SetID(2);
    CUTProbe* rx = c.GetRxProbeInfo();
    rx->SetOffsetX(15);
    rx->SetOffsetY(-4);
    rx->SetAngle(45);
    rx->SetShoeDelay(3.4f);
    // Walks over a copy of the gate map, because RemoveGate changes the channel's own gates and
    // could invalidate the iterator.
    for (const auto& [id, gate] : std::map<int, CUTGate>(c.Gates()))
        c.RemoveGate(id);
    // A channel given -1 ends up with no gate at all. Others get one that is both defined and
    // enabled, as a gate must be to be shown.
    if (function >= 0) {
        CUTGate* g = c.AddGate(2);
        g->Define(TRUE);
        g->Enable(TRUE);
        g->SetGateStart(12.5f);
        g->SetGateWidth(30);
        g->SetThreshold(40);
        g->SetDisplayMode(function);
    }
    return c;
}

} // namespace

TEST(SummaryRules, ARowShowsTheChannelAndItsShownGate) {
    struct Case {
        int function;
        const char* start;
        const char* fn;
        const char* x;
    };
    const Case cases[] = {
        {2, "12.5", "Pk", "15"},  {3, "12.5", "ED", "15"},  {4, "12.5", "Thk", "15"}, {5, "12.5", "Thk", "15"},
        {6, "12.5", "L/S", "15"}, {1, "12.5", "RF", "15"},  {0, "12.5", "TFD", "30"}, {-1, "", "TFD", "30"},
    };
    // The start, width and threshold are blank without a gate, yet the function still reads TFD.
    // In that case and for function 0 the offset cell holds the separation, 2 × 15 = 30, and
    // otherwise the plain 15. The delay of 3.4 is shown without decimals as 3.
    for (const Case& c : cases) {
        const QStringList t = rowTexts(channel(c.function));
        ASSERT_EQ(t.size(), kColumns);
        EXPECT_EQ(t.mid(0, 8), (QStringList{"7", "1,2", "20.3", "150", "3240", "3", "2", "Tx"})) << c.function;
        EXPECT_EQ(t[8], QString::fromLatin1(c.start)) << c.function;
        EXPECT_EQ(t[9], c.function >= 0 ? QStringLiteral("30.0") : QString());
        EXPECT_EQ(t[10], c.function >= 0 ? QStringLiteral("40%") : QString());
        EXPECT_EQ(t[11], QString::fromLatin1(c.fn)) << c.function;
        EXPECT_EQ(t[12], QStringLiteral("45"));
        EXPECT_EQ(t[13], QString::fromLatin1(c.x)) << c.function;
        EXPECT_EQ(t[14], QStringLiteral("-4"));
    }
    UTFn7 single = channel(2);
    // When both probes have the same id it is listed once, as 1 and not 1,1.
    single.GetRxProbeInfo()->SetID(1);
    single.SetDACTrigger(1);
    EXPECT_EQ(rowTexts(single)[1], QStringLiteral("1"));
    EXPECT_EQ(rowTexts(single)[7], QStringLiteral("I/f"));
}

TEST(SummaryRules, TheShownGateIsTheLastDefinedAndEnabledOneUpToEight) {
    UTFn7 c = channel(2);
    // Gate 4 lies within the range that can be shown and gate 9 beyond it. Their functions differ
    // from each other and from gate 2, so the display mode tells which gate was chosen.
    for (int id : {4, 9}) {
        CUTGate* g = c.AddGate(id);
        g->Define(TRUE);
        g->Enable(TRUE);
        g->SetDisplayMode(id == 4 ? 6 : 1);
    }
    ASSERT_TRUE(shownGate(c));
    EXPECT_EQ(shownGate(c)->GetDisplayMode(), 6); // gate 9 is never shown
    // Gate 4 is now disabled, so the choice falls back to gate 2. Clearing Define on gate 2 then
    // leaves none, even though it is still enabled, and a channel without a shown gate counts as
    // TOFD.
    c.GetGate(4)->Enable(FALSE);
    EXPECT_EQ(shownGate(c)->GetDisplayMode(), 2);
    c.GetGate(2)->Define(FALSE);
    EXPECT_EQ(shownGate(c), nullptr);
    EXPECT_TRUE(showsTofd(c));
}

TEST(SummaryRules, TheOffsetColumnIsXOnlyWhenAChannelMeasuresPositions) {
    const UTFn7 tofd = channel(0), none = channel(-1), rf = channel(1), peaks = channel(2), thk = channel(5);
    struct Case {
        QList<const UTFn7*> channels;
        const char* title;
    };
    // One channel with peaks or thickness is enough for X. RF alone beside TOFD does not change
    // the title, and an empty list keeps PCS.
    const Case cases[] = {
        {{}, "PCS"},
        {{&tofd, &none}, "PCS"},
        {{&tofd, &rf}, "PCS"},
        {{&tofd, &peaks}, "X"},
        {{&thk}, "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xTitle(c.channels), QString::fromLatin1(c.title)) << c.channels.size();
}

TEST(SummaryRules, ListedChannelsAndTheRowAfterADelete) {
    CUTContext ctx;
    ctx.SetupDefaults(UT_PULSE_ECHO);
    while (ctx.GetNumChannels() < 3)
        ctx.InsertChannel(ctx.GetNumChannels() + 1, 1);
    // The second channel gets id 5 and the third is made undefined. The result must therefore hold
    // ids, not positions, and leave the third out.
    auto it = ctx.Channels().begin();
    (++it)->SetID(5);
    (++it)->Define(FALSE);
    EXPECT_EQ(listedChannels(ctx), (QList<int>{1, 5}));

    struct Case {
        int row, rows, expected;
    };
    // The row count is the one before the delete. Deleting row 3 of 4 selects row 2, the new last
    // one, while deleting row 1 of 4 keeps row 1, where the next channel has moved up.
    for (const Case c : {Case{3, 4, 2}, Case{0, 4, 0}, Case{1, 4, 1}, Case{1, 2, 0}})
        EXPECT_EQ(rowAfterDelete(c.row, c.rows), c.expected) << c.row << " of " << c.rows;
    EXPECT_EQ(statusButtonText(true), QStringLiteral("Disable"));
    EXPECT_EQ(statusButtonText(false), QStringLiteral("Enable"));
}
