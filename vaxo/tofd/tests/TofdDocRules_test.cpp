// Which channel a TOFD view shows, and the TOFD report texts.
#include "TofdScanFixture.h"

#include "tofd/TofdDocRules.h"

#include <gtest/gtest.h>

namespace {

// A lone channel is chosen by its ID even though it holds no samples. firstScannedChannel still
// applies the sample test here and returns 0 for no match.
TEST(TofdChannel, TheOnlyChannelIsShownEvenWithoutSamples) {
    CUTContext context = tofdtest::makeContext(0, 0);
    ASSERT_EQ(context.GetNumChannels(), 1);
    EXPECT_EQ(tofddoc::chooseChannel(context), context.GetChannelID(0));
    EXPECT_FALSE(tofddoc::holdsScan(context.GetChannel(1)->GetTofdInfo()));
    EXPECT_EQ(tofddoc::firstScannedChannel(context), 0);
}

// Samples are added to channel 3 before channel 2, so the switch from 3 to 2 shows that channel
// order decides, not the order of filling.
TEST(TofdChannel, OfSeveralTheFirstWithSamplesAndGateOne) {
    CUTContext context = tofdtest::makeContext(0, 0);
    context.InsertChannel(2, 2); // channels 1 to 3, all without samples
    ASSERT_EQ(context.GetNumChannels(), 3);
    EXPECT_EQ(tofddoc::chooseChannel(context), 0);
    ASSERT_TRUE(context.GetChannel(3)->GetTofdInfo()->AllocSamples(2, 2));
    EXPECT_EQ(tofddoc::chooseChannel(context), 3);
    ASSERT_TRUE(context.GetChannel(2)->GetTofdInfo()->AllocSamples(2, 2));
    EXPECT_EQ(tofddoc::chooseChannel(context), 2);
    // Channel 2 keeps its samples but loses gate 1, which is enough for both functions to pass
    // over it and settle on 3.
    context.GetChannel(2)->RemoveGate(1);
    EXPECT_EQ(tofddoc::chooseChannel(context), 3);
    EXPECT_EQ(tofddoc::firstScannedChannel(context), 3);
    // With its TOFD record gone, channel 3 drops out too. Channel 2 still lacks its gate, so
    // nothing qualifies and the result is 0.
    context.GetChannel(3)->RemoveTofdInfo();
    EXPECT_EQ(tofddoc::chooseChannel(context), 0);
}

TEST(TofdChannel, RecordsThatHoldAScan) {
    CUTTofd record;
    EXPECT_FALSE(tofddoc::holdsScan(nullptr));
    EXPECT_FALSE(tofddoc::holdsScan(&record));
    ASSERT_TRUE(record.AllocSamples(1, 1));
    EXPECT_TRUE(tofddoc::holdsScan(&record));
    record.m_NumSamples = 0; // a buffer whose counts describe nothing
    EXPECT_FALSE(tofddoc::holdsScan(&record));
}

TEST(TofdReport, Texts) {
    EXPECT_EQ(tofddoc::gainText(40.0f), QStringLiteral("40.0 dB"));
    // The sign is dropped, so -60 reads as 60.0.
    EXPECT_EQ(tofddoc::angleText(-60.0f), QString::fromUtf8("60.0\u00b0"));
    EXPECT_EQ(tofddoc::angleText(45.26f), QString::fromUtf8("45.3\u00b0"));
    // Separation is rounded to whole millimetres (81.6 gives 82), while thickness keeps one
    // decimal.
    EXPECT_EQ(tofddoc::separationText(81.6f), QStringLiteral("82 mm"));
    EXPECT_EQ(tofddoc::thicknessText(12.34f), QStringLiteral("12.3 mm"));
}

} // namespace
