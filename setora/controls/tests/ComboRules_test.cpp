/*
 * Checks how the combo box rules build lists of item texts, find the item for a value and move
 * through a list by key. All the rules are free functions, so each test passes literal arguments
 * and compares the result, with no widget or shared state. The item builders return texts, the
 * number readers turn those back into values, and the search functions return an index into them,
 * or -1 when nothing fits.
 */
#include <gtest/gtest.h>

#include "setora/controls/ComboRules.h"

using namespace ComboRules;

namespace {

// Gives one value per text and drops none, so an index found among the values also points at the
// right text in the original list.
QList<double> numbers(const QStringList& texts) {
    QList<double> out;
    for (const QString& t : texts)
        out << atofText(t);
    return out;
}

} // namespace

TEST(ComboRules, AveragesByPowerOfTwoOrLinear) {
    QStringList p2 = averageItems(16, true);
    EXPECT_EQ(p2, (QStringList{"None", "2", "4", "8", "16"}));
    QStringList lin = averageItems(16, false);
    ASSERT_EQ(lin.size(), 16);
    EXPECT_EQ(lin.first(), "None");
    EXPECT_EQ(lin[1], "2");
    EXPECT_EQ(lin.last(), "16");
    // 5 -> 8 (power of two) or 5 (linear); 20 finds nothing.
    EXPECT_EQ(p2[nearestAtOrAbove(numbers(p2), 5)], "8");
    EXPECT_EQ(lin[nearestAtOrAbove(numbers(lin), 5)], "5");
    EXPECT_EQ(nearestAtOrAbove(numbers(p2), 20), -1);
    EXPECT_TRUE(calcInversion(p2)); // values grow down the list
    EXPECT_EQ(averageItems(1, true), QStringList{"None"});
}

TEST(ComboRules, NearestPrefersTheLaterItemOnTies) {
    QList<double> v{1, 2, 4, 8};
    // 3 is equally far from 2 (index 1) and 4 (index 2), and the later index must win.
    EXPECT_EQ(nearest(v, 3), 2);
    EXPECT_EQ(nearest(v, 100), 3);
    EXPECT_EQ(nearest(v, -5), 0);
    EXPECT_EQ(nearest({}, 1), -1);
    EXPECT_EQ(nearestAtOrAbove(v, 4), 2);
    EXPECT_EQ(nearestAtOrAbove({5, 5}, 4), 1);
}

TEST(ComboRules, InversionAndKeyboardStepping) {
    EXPECT_TRUE(calcInversion({"None", "1", "2", "4"}));
    // Falling values are not inverted. The next two cases, an empty list and one with no numbers,
    // must also give false.
    EXPECT_FALSE(calcInversion({"16", "8", "4", "Disabled"}));
    EXPECT_FALSE(calcInversion({}));
    EXPECT_FALSE(calcInversion({"None", "Disabled"}));
    // The last argument is the item count, so for 5 items the results stay within 0 to 4. Up
    // raises the index here.
    EXPECT_EQ(invertedStep(StepKey::Up, 1, 5), 2);
    EXPECT_EQ(invertedStep(StepKey::Down, 1, 5), 0);
    EXPECT_EQ(invertedStep(StepKey::Down, 0, 5), 0);
    EXPECT_EQ(invertedStep(StepKey::PageUp, 1, 5), 4);
    EXPECT_EQ(invertedStep(StepKey::End, 1, 5), 4);
    EXPECT_EQ(invertedStep(StepKey::Home, 3, 5), 0);
    EXPECT_EQ(invertedStep(StepKey::PageDown, 3, 5), 0);
}

TEST(ComboRules, FilterListsWithDivisors) {
    // Dividing by 2 turns 5 into 2.5, 2 into 1.0 and 1 into 0.5. The 0.25 that comes from 0.5 must
    // not appear in the list.
    EXPECT_EQ(highPassItems({0, 0.5, 1, 2, 5}, 2),
              (QStringList{"Disabled", "0.5 MHz", "1.0 MHz", "2.5 MHz"}));
    EXPECT_EQ(highPassItems({0, 0.5, 1, 2, 5}, 1),
              (QStringList{"Disabled", "0.5 MHz", "1.0 MHz", "2.0 MHz", "5.0 MHz"}));
    EXPECT_EQ(lowPassItems({0, 10, 20}, 2), (QStringList{"Broadband", "5.0 MHz", "10.0 MHz"}));
    EXPECT_EQ(rectItems(2, {0, 4}, 2), (QStringList{"Broadband", "2.0 MHz"}));
    EXPECT_EQ(rectItems(0, {1, 2}, 1), QStringList{});
    EXPECT_EQ(rectItems(-1, {1, 2}, 1), QStringList{});
    // With -3 the first three values count: 8 and 16 become FIR items, the 0 is left out and 32 is
    // not reached. The divisor 2 does not scale them.
    EXPECT_EQ(rectItems(-3, {8, 0, 16, 32}, 2), (QStringList{"FIR(8)", "FIR(16)"}));
    // 100 / 50 gives 2, while a zero on either side gives 1, which leaves a list unscaled.
    EXPECT_DOUBLE_EQ(filterDivisor(100, 50), 2);
    EXPECT_DOUBLE_EQ(filterDivisor(100, 0), 1);
    EXPECT_DOUBLE_EQ(filterDivisor(0, 50), 1);
    EXPECT_TRUE(calcInversion(highPassItems({0, 0.5, 1, 2, 5}, 2)));
}

TEST(ComboRules, FloatOfItemTexts) {
    EXPECT_DOUBLE_EQ(floatOfText("2.5 MHz"), 2.5);
    EXPECT_DOUBLE_EQ(floatOfText("Disabled"), 0);
    EXPECT_DOUBLE_EQ(floatOfText("Broadband"), 0);
    EXPECT_DOUBLE_EQ(floatOfText("FIR(16)"), 16);
    EXPECT_DOUBLE_EQ(floatOfText("100.0MHz"), 100);
}

TEST(ComboRules, UnitsAndModesByTechnique) {
    for (int t = 0; t < 16; ++t) {
        QList<Item> units = scanUnitItems(t);
        bool inch = t == 3 || t == 5 || t == 10 || t == 11 || t == 12 || t == 13;
        EXPECT_EQ(units.size(), inch ? 3 : 2) << t;
        EXPECT_EQ(units[0], Item("Millimetres (mm)", 3));
        EXPECT_EQ(units[1].second, 5u);
        if (inch) {
            EXPECT_EQ(units[2], Item("Inches (\")", 4));
        }
    }
    EXPECT_TRUE(displayModeItems(1, false).isEmpty());
    EXPECT_EQ(displayModeItems(1, true), (QList<Item>{{"Interface", 7}}));
    EXPECT_EQ(displayModeItems(0, false), (QList<Item>{{"TOFD", 0}, {"RF", 1}}));
    EXPECT_EQ(displayModeItems(12, false).size(), 7);
    EXPECT_EQ(displayModeItems(12, false).last(), Item("Loss of Signal", 6));
    EXPECT_EQ(displayModeItems(10, true),
              (QList<Item>{{"Thickness (Min)", 4}, {"Thickness (Diff)", 5}, {"Interface", 7}}));
    EXPECT_EQ(motorControlItems(true).last(), Item("Array", 5));
    EXPECT_EQ(motorControlItems(false).size(), 3);
}

TEST(ComboRules, BlockSizesAndDigitisingBits) {
    EXPECT_EQ(blockSizeItems(3), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(blockSizeItems(1).size(), 16);
    // Bits 8 and 12 are set in 0x1100, and the bit numbers become the items. An empty mask falls
    // back to the second argument.
    EXPECT_EQ(digBitsItems(0x1100, 8), (QStringList{"8", "12"}));
    EXPECT_EQ(digBitsItems(0, 10), QStringList{"10"});
}
