/*
 * Checks the tables that turn a technique number into a list of pages, for the settings view and
 * for the inspection setup, and the file filters of Save As. The functions are called directly,
 * without an application or windows. Page order is part of each expectation, because the lists are
 * compared element by element.
 */
#include <gtest/gtest.h>

#include "setora/framework/CCfgView.h"
#include "setora/framework/CCfgViewPages.h"

using namespace CCfgViewPages;

// Techniques 1, 4, 10 and 11 share the single-channel list and 3, 6, 8, 9 and 13 the multi-channel
// one; the rest are written out because they differ by a page.
TEST(CCfgViewPages, PagesByTechnique) {
    const QList<Page> single = {Page::ChannelSingle, Page::Dac, Page::Colour, Page::Report,
                                Page::Manipulator};
    const QList<Page> multi = {Page::System, Page::ChannelMulti, Page::Summary,    Page::Dac,
                               Page::Colour, Page::Report,       Page::Manipulator};
    struct Case {
        int technique;
        QList<Page> pages;
    };
    const Case cases[] = {
        {0, {Page::ChannelSingle, Page::Dac, Page::TofdColour, Page::Report, Page::Manipulator}},
        {1, single},
        {4, single},
        {5, {Page::ChannelSingle, Page::Dac, Page::Colour, Page::Report}},
        {10, single},
        {11, single},
        {2,
         {Page::System, Page::ChannelMulti, Page::Summary, Page::Dac, Page::TofdColour, Page::Report,
          Page::Manipulator}},
        {3, multi},
        {6, multi},
        {7,
         {Page::System, Page::ChannelMulti, Page::Summary, Page::Dac, Page::Colour, Page::Report,
          Page::Manipulator, Page::WeldOverlay}},
        {8, multi},
        {9, multi},
        {12, {Page::System, Page::ChannelMulti, Page::Summary, Page::Dac, Page::Colour, Page::Report}},
        {13, multi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagesFor(c.technique), c.pages) << "technique " << c.technique;
    // Technique 7 alone keeps the page's own caption.
    for (int t = 0; t < 14; ++t)
        EXPECT_EQ(renamesManipulatorTab(t), t != 7) << t;
}

TEST(CCfgViewPages, SaveAsFilterTakesTheExtensionInAnyCase) {
    const QString any = CCfgView::AnyCasePattern(QStringLiteral("*.SET"));
    const QStringList spellings = any.split(QLatin1Char(' '));
    // Three letters in two cases each give 2 x 2 x 2 = 8 patterns.
    EXPECT_EQ(spellings.size(), 8);
    for (const char* s : {"*.set", "*.SET", "*.Set", "*.sEt"})
        EXPECT_TRUE(spellings.contains(QLatin1String(s))) << s;
    const QStringList filters = CCfgView::SaveAsFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Setup (")));
    EXPECT_TRUE(filters[0].contains(QStringLiteral("*.seT")));
    EXPECT_EQ(filters[1], QStringLiteral("All files (*)"));
}

// Here Summary comes before the channel page, the reverse of the settings view, so the two lists
// cannot share one table.
TEST(CCfgViewPages, InspectionSetupPagesByTechnique) {
    const QList<Page> tail = {Page::Dac, Page::Colour, Page::Report};
    for (int t = 0; t < 14; ++t) {
        const bool groupA = t == 0 || t == 1 || t == 4 || t == 5 || t == 10 || t == 11;
        QList<Page> want = groupA ? QList<Page>{Page::ChannelSingle}
                                  : QList<Page>{Page::System, Page::Summary, Page::ChannelMulti};
        want << tail;
        // The camera techniques, 5 and 12, have no manipulator page.
        if (t != 5 && t != 12)
            want << Page::Manipulator;
        EXPECT_EQ(inspectionPagesFor(t), want) << "technique " << t;
        EXPECT_EQ(isCameraScan(t), t == 5 || t == 12) << t;
    }
}
