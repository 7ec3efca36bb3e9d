#include "shell/CCfgEncScanPage.h"
#include "shell/CCfgPeScanPage.h"
#include "shell/CCfgTofdScanPage.h"
#include "shell/CCfgVTScanPage.h"
#include "shell/CVAXODoc.h"
#include "shell/tests/ShellTestApp.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The settings view adds the page the document names: the pulse-echo page for 1, the encoded and
// polar page for 3, 4, 10, 11 and 13, the video-tracking page for 5 and 12, the TOFD page for every
// other technique.
TEST(CustomPage, TechniquesMinusOneTo32) {
    ShellTestApp::get();
    for (int t = -1; t <= 32; ++t) {
        CVAXODoc doc;
        doc.GetUTContext()->SetTechnique(t);
        const CCfgDoc::CustomPageFactory factory = doc.GetCustomPage();
        const bool pe = t == 1;
        const bool enc = t == 3 || t == 4 || t == 10 || t == 11 || t == 13;
        const bool vt = t == 5 || t == 12;
        ASSERT_NE(factory, nullptr) << t;
        std::unique_ptr<CCfgPropertyPage> page(factory());
        EXPECT_EQ(dynamic_cast<CCfgVTScanPage*>(page.get()) != nullptr, vt) << t;
        EXPECT_EQ(dynamic_cast<CCfgPeScanPage*>(page.get()) != nullptr, pe) << t;
        EXPECT_EQ(dynamic_cast<CCfgEncScanPage*>(page.get()) != nullptr, enc) << t;
        EXPECT_EQ(dynamic_cast<CCfgTofdScanPage*>(page.get()) != nullptr, !pe && !enc && !vt) << t;
        EXPECT_EQ(page->windowTitle(), QStringLiteral("Scan"));
    }
}

} // namespace
