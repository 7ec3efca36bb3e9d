#include "shell/CCfgTofdScanPage.h"
#include "shell/CVAXODoc.h"
#include "shell/CustomPageRules.h"
#include "shell/tests/ShellTestApp.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The settings view adds the page the document names: the TOFD page for every technique whose page
// is the TOFD page, and none (yet) for the pulse-echo, encoded and video-tracking techniques.
TEST(CustomPage, TechniquesMinusOneTo32) {
    ShellTestApp::get();
    for (int t = -1; t <= 32; ++t) {
        CVAXODoc doc;
        doc.GetUTContext()->SetTechnique(t);
        const CCfgDoc::CustomPageFactory factory = doc.GetCustomPage();
        const bool tofd = CustomPageRules::pageFor(t) == CustomPageRules::TechniquePage::TofdScan;
        const bool other = t == 1 || t == 3 || t == 4 || t == 5 || (t >= 10 && t <= 13);
        EXPECT_NE(tofd, other) << t;
        ASSERT_EQ(factory != nullptr, tofd) << t;
        if (factory) {
            std::unique_ptr<CCfgPropertyPage> page(factory());
            EXPECT_NE(dynamic_cast<CCfgTofdScanPage*>(page.get()), nullptr) << t;
            EXPECT_EQ(page->windowTitle(), QStringLiteral("Scan"));
        }
    }
}

} // namespace
