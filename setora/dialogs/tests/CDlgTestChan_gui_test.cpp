#include "setora/dialogs/CDlgTestChan.h"

#include "outside/corvat/CUTContext.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "testchan_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace

TEST(CDlgTestChan, SharesThePrfNotBelowTheMinimum) {
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 8, 200), 200);
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 4, 20), 250);
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 0, 20), 1000);
}

TEST(CDlgTestChan, RunsFreeOnTheChannelAndRestoresTheScanOnClosing) {
    qtApp();
    CUTContext context;
    context.SetupDefaults(UT_CORR_MULTI_ENC);
    context.SetSystemPrf(1000);
    UTFn11* scan = context.GetScanInfo();
    scan->SetTriggerOnPosition(TRUE);
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(-20);
    fast->SetEnd(300);
    {
        CDlgTestChan dlg(&context, 2, FALSE, nullptr);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Channel 2 Peaks Test"));
        EXPECT_FALSE(scan->IsTriggeringOnPosition());
        EXPECT_EQ(fast->GetStart(), 0);
        EXPECT_EQ(fast->GetEnd(), 0);
        EXPECT_EQ(context.GetSystemPrf(), 250);
        dlg.reject();
        EXPECT_EQ(context.GetSystemPrf(), 1000);
    }
    EXPECT_TRUE(scan->IsTriggeringOnPosition());
    EXPECT_EQ(fast->GetStart(), -20);
    EXPECT_EQ(fast->GetEnd(), 300);
    EXPECT_EQ(context.GetSystemPrf(), 1000);
}
