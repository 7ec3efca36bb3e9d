// The one page factory of the settings view and of the scan views' Inspection Setup.
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgViewPages.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgDacPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgReportPage.h"
#include "setora/pages/CCfgSummaryPage.h"
#include "setora/pages/CCfgSystemPage.h"
#include "setora/pages/CCfgTofdColourPage.h"
#include "setora/pages/CCfgWeldOverlayPage.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The arguments are static because QApplication refers to them for as long as it lives. The
// application is created on the first call, before the first page, since no widget may exist
// without it.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "page_factory_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Comparing meta-objects demands the exact class; a dynamic cast would also accept a class derived
// from it.
TEST(CCfgPageFactory, EachKindMakesItsPage) {
    qtApp();
    using CCfgViewPages::Page;
    const struct {
        Page kind;
        const QMetaObject* cls;
    } cases[] = {
        {Page::System, &CCfgSystemPage::staticMetaObject},
        {Page::ChannelMulti, &CCfgChanPanPage::staticMetaObject},
        {Page::ChannelSingle, &CCfgChanPanPage::staticMetaObject},
        {Page::Summary, &CCfgSummaryPage::staticMetaObject},
        {Page::Dac, &CCfgDacPage::staticMetaObject},
        {Page::Colour, &CCfgColourPage::staticMetaObject},
        {Page::TofdColour, &CCfgTofdColourPage::staticMetaObject},
        {Page::Report, &CCfgReportPage::staticMetaObject},
        {Page::Manipulator, &CCfgManipulatorPage::staticMetaObject},
        {Page::WeldOverlay, &CCfgWeldOverlayPage::staticMetaObject},
    };
    for (const auto& c : cases) {
        // The factory hands out a page without an owner, so the test deletes each one at the end
        // of its round.
        std::unique_ptr<CCfgPropertyPage> page(CCfgViewPages::createPage(c.kind));
        ASSERT_NE(page, nullptr) << int(c.kind);
        EXPECT_EQ(page->metaObject(), c.cls) << int(c.kind);
        // Both channel kinds give the same class, so the meta-object cannot tell them apart;
        // IsSingleChan does. Comparing with FALSE turns the BOOL into a bool for the comparison.
        if (auto* chan = dynamic_cast<CCfgChanPanPage*>(page.get())) {
            EXPECT_EQ(chan->IsSingleChan() != FALSE, c.kind == Page::ChannelSingle);
        }
    }
}

} // namespace
