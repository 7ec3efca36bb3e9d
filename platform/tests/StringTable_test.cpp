/*
 * Checks that texts registered before main or while running are found by their number, that
 * unknown numbers give an empty text, and that a later registration wins.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

namespace {
StringTableRegistrar registrar{{65105, "Error creating Probe layout"}, {65122, "Import Setup From"}};

TEST(StringTable, LooksUpRegisteredTextsById) {
    EXPECT_EQ(loadString(65105), "Error creating Probe layout");
    EXPECT_EQ(loadString(65122), "Import Setup From");
    EXPECT_TRUE(loadString(1).isEmpty());
    EXPECT_FALSE(hasString(1));
}

TEST(StringTable, ALaterTableReplacesAText) {
    registerStringTable({{70001, "first"}});
    // The two escaped bytes are the micro sign in UTF-8.
    registerStringTable(
        std::vector<std::pair<UINT, QString>>{{70001, QString::fromUtf8("zweite \xc2\xb5s")}});
    EXPECT_EQ(loadString(70001), QString::fromUtf8("zweite \xc2\xb5s"));
}
} // namespace
