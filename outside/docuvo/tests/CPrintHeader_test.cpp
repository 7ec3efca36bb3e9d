// The print header's page set-up in the application profile.
#include "CPrintHeader.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

namespace {

// Writes a changed set-up under one section and reads it into a fresh header, so that matching
// values can only come from the profile or from equal defaults. The negative margin checks that
// the sign is kept.
TEST(PrintHeader, PageSetupSurvivesTheProfile) {
    CPrintHeader saved;
    saved.SetMargin(0, 12);
    saved.SetMargin(3, -7);
    saved.SetCaption(2, 3, QStringLiteral("Part No."));
    ASSERT_TRUE(saved.SaveINI(QStringLiteral("Report Setup")));

    CPrintHeader loaded;
    loaded.LoadINI(QStringLiteral("Report Setup"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loaded.GetMargin(i), saved.GetMargin(i)) << i;
    EXPECT_EQ(loaded.GetCaption(2, 3), QStringLiteral("Part No."));
    EXPECT_EQ(loaded.GetCaption(1, 1), saved.GetCaption(1, 1));

    // Another section holds nothing: the defaults stay, also over values set before.
    loaded.LoadINI(QStringLiteral("Other"));
    // Loading from an empty section puts the defaults back; it does not keep the 12 and the
    // caption loaded before.
    EXPECT_EQ(loaded.GetMargin(0), CPrintHeader().GetMargin(0));
    EXPECT_EQ(loaded.GetCaption(2, 3), CPrintHeader().GetCaption(2, 3));

    // No section: the default one.
    ASSERT_TRUE(saved.SaveINI());
    // Reads the stored value directly, which pins both the default section's name and the key
    // Margin3 for margin index 3.
    EXPECT_EQ(
        Profile::getInt(QString::fromLatin1(CPrintHeader::kDefaultSection), QStringLiteral("Margin3"), 0),
        -7);
}

TEST(PrintHeader, OutOfRangeFieldsAreIgnored) {
    CPrintHeader h;
    // Margins run from 0 to 3, rows from 1 to 6 and columns from 1 to 3; each call here is just
    // outside one of these ranges.
    h.SetMargin(4, 99);
    h.SetCaption(0, 1, QStringLiteral("x"));
    h.SetCaption(7, 1, QStringLiteral("x"));
    EXPECT_EQ(h.GetMargin(4), 0);
    EXPECT_EQ(h.GetCaption(0, 1), QString());
    EXPECT_EQ(h.GetCaption(6, 4), QString());
}

} // namespace

TEST(PrintHeader, EachPlaceKeepsItsFieldThroughTheProfile) {
    const PrintHeaderField fields[] = {
        {"< Blank >", 0, 0}, {"Report No.", 80, 30}, {"Client", 20, 30}, {nullptr, 0, 0}};
    CPrintHeader saved(fields);
    EXPECT_EQ(saved.GetFieldCount(), 3);
    // No place was set yet: the constructor matched the default captions with the names in the
    // table.
    EXPECT_EQ(saved.GetPlaceField(1, 1), 1) << "the field its default caption names";
    EXPECT_EQ(saved.GetPlaceField(1, 3), 2);
    EXPECT_EQ(saved.GetPlaceField(4, 2), 0) << "a field the table lacks: blank";
    saved.SetPlaceField(4, 2, 2);
    // Index 3 is the null entry that ends the table, so the earlier choice of row 1 has to stay.
    saved.SetPlaceField(1, 1, 3); // no such row: ignored
    EXPECT_EQ(saved.GetPlaceField(1, 1), 1);
    EXPECT_EQ(saved.GetPlaceField(0, 1), -1);
    ASSERT_TRUE(saved.SaveINI(QStringLiteral("Places")));

    CPrintHeader loaded(fields);
    loaded.LoadINI(QStringLiteral("Places"));
    // The default here is 0, so 2 proves that the choice was read back.
    EXPECT_EQ(loaded.GetPlaceField(4, 2), 2);
    // A stored row beyond the table keeps the default.
    Profile::writeInt(QStringLiteral("Places"), QStringLiteral("Field11"), 99);
    // Field11 holds the choice for row 1, column 1. The table has only rows 0 to 2, so 99 is
    // refused and the default 1 applies.
    loaded.LoadINI(QStringLiteral("Places"));
    EXPECT_EQ(loaded.GetPlaceField(1, 1), 1);
    loaded.Reset();
    EXPECT_EQ(loaded.GetPlaceField(4, 2), 0);
}
