// The channel test against the pod simulator through the pod plug-in that the profile names: peak gate 1
// of channel 1 over the first back wall, the peaks listed live, and Close giving the set-up its scan
// settings back.
#include "DialogsQtApp.h"

#include "setora/dialogs/CDlgTestChan.h"
#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CHwNet.h"
#include "outside/widgora/gxListCtrl.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QAbstractButton>
#include <QTest>

#include <memory>

// The simulator as a child process on a free port.
#include "outside/quibo/pod/tests/SimokapoProcess.cpp"

namespace {

class PodApp : public CCfgApp {
public:
    PodApp() : CCfgApp(QStringLiteral("Test")) {}
    // The hardware plug-in the profile names, opened as the program opens it.
    bool openHardware() { return LoadHwNet(nullptr) && m_pHwNet->Init(0); }
};

// Two channels at 100 MHz in µs; channel 1 has peak gate 1 from 23 to 27 µs over the first back wall
// (25 µs) above 20 %, triggering on position over a 300 long fast axis, at 1000 Hz.
std::unique_ptr<CUTContext> makeContext() {
    auto ctx = std::make_unique<CUTContext>();
    ctx->SetupDefaults(UT_PULSE_ECHO);
    while (ctx->GetNumChannels() > 0)
        ctx->RemoveChannel(ctx->GetChannelID(0));
    for (int id = 1; id <= 2; ++id) {
        UTFn7 ch(id);
        ch.SetDigFreq(100.0f);
        ch.SetGain(20.0f);
        ch.SetUnits(GATE_US);
        CUTGate* ascan = ch.AddGate(kGateAscan);
        ascan->SetGateType(GATE_RF);
        ascan->SetGateStart(0.0f);
        ascan->SetGateWidth(30.0f);
        if (id == 1) {
            CUTGate* peaks = ch.AddGate(1);
            peaks->SetGateType(GATE_PEAK);
            peaks->SetGateStart(23.0f);
            peaks->SetGateWidth(4.0f);
            peaks->SetThreshold(20);
        }
        ctx->SetChannelInfo(id, ch);
    }
    ctx->SetSystemPrf(1000);
    UTFn11* scan = ctx->GetScanInfo();
    scan->SetTriggerOnPosition(TRUE);
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(0);
    fast->SetEnd(300);
    return ctx;
}

} // namespace

TEST(CDlgTestChanIt, ListsTheSimulatorsPeaksAndRestoresTheSetUpOnClose) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("POD"));
    Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
    QStringList messages;
    setMessageBoxResponder([&](const MessageBoxCall& call) {
        messages << call.text;
        return messageBoxDefaultAnswer(call.type);
    });
    auto app = std::make_unique<PodApp>();
    ASSERT_TRUE(app->openHardware());
    std::unique_ptr<CUTContext> ctx = makeContext();
    ASSERT_TRUE(app->GetHw(0)->FillCaps(ctx->GetCaps()));
    UTFn11* scan = ctx->GetScanInfo();
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    {
        CDlgTestChan dlg(ctx.get(), 1, FALSE, nullptr);
        dlg.show();
        EXPECT_EQ(ctx->GetSystemPrf(), CDlgTestChan::TestPrf(1000, 2, ctx->GetCaps()->GetMinPrfHz()));
        EXPECT_FALSE(scan->IsTriggeringOnPosition());
        gxListCtrl* list = dlg.GetList();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetItemCount() > 0; }, 15000)) << "no peaks listed";
        for (int r = 0; r < list->GetItemCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(list->GetItemText(r, 0), QStringLiteral("1"));
            const double us = list->GetItemText(r, 1).chopped(2).toDouble();
            EXPECT_GE(us, 23.0) << list->GetItemText(r, 1).toStdString();
            EXPECT_LE(us, 27.0) << list->GetItemText(r, 1).toStdString();
            EXPECT_TRUE(list->GetItemText(r, 4).endsWith('%')) << list->GetItemText(r, 4).toStdString();
        }
        for (QAbstractButton* b : dlg.findChildren<QAbstractButton*>()) {
            if (Cfg::controlId(b) == int(Cfg::IdCancel))
                b->click();
        }
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(ctx->GetSystemPrf(), 1000);
    EXPECT_TRUE(scan->IsTriggeringOnPosition());
    EXPECT_EQ(fast->GetEnd(), 300);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    app.reset();
    setMessageBoxResponder({});
}
