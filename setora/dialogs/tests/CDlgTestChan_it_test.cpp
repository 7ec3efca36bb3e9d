// The channel test against the pod simulator through the pod plug-in that the profile names: peak gate 1
// of channel 1 over the first back wall, the peaks listed live, and Close giving the set-up its scan
// settings back; and the same from the channel page of a new set-up.
#include "DialogsQtApp.h"

#include "setora/dialogs/CDlgTestChan.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/framework/CCfgView.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CHwNet.h"
#include "outside/widgora/gxListCtrl.h"

#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Controls of the channel page.
enum : int {
    kTest = 11559,
    kLowPass = 11224,
    kFunction1 = 11433,
    kStart1 = 11235,
    kWidth1 = 11237,
};

template <class T> T* byId(QWidget* parent, int id) {
    for (T* w : parent->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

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

// The simulator on a free port, the messages shown, and the application once the profile names the pod.
class CDlgTestChanIt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return messageBoxDefaultAnswer(call.type);
        });
    }
    void TearDown() override {
        app.reset();
        setMessageBoxResponder({});
    }
    // The hardware plug-in and pod address as a profile names them, at the test's own simulator.
    bool openPod(const QString& plugin, const QString& address) {
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), plugin);
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), address);
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        app = std::make_unique<PodApp>();
        return app->openHardware();
    }

    SimokapoProcess sim;
    QStringList messages;
    std::unique_ptr<PodApp> app;
};

} // namespace

TEST_F(CDlgTestChanIt, ListsTheSimulatorsPeaksAndRestoresTheSetUpOnClose) {
    ASSERT_TRUE(openPod(QStringLiteral("POD"), QStringLiteral("-1")));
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
        byId<QAbstractButton>(&dlg, int(Cfg::IdCancel))->click();
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(ctx->GetSystemPrf(), 1000);
    EXPECT_TRUE(scan->IsTriggeringOnPosition());
    EXPECT_EQ(fast->GetEnd(), 300);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The operator's road: the profile that tools/make-demo writes names the pod, a new multi-channel set-up
// gets a peak gate over the back wall on the channel page, and Test... lists it.
TEST_F(CDlgTestChanIt, TestOnTheChannelPageOfANewSetUpListsTheBackWall) {
    const QString demo = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/demo");
    QDir(demo).removeRecursively();
    QProcess make;
    make.start(QStringLiteral("bash"), {QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/make-demo"), demo});
    ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0);
    const QSettings demoProfile(demo + QStringLiteral("/Vaxo.ini"), QSettings::IniFormat);
    ASSERT_TRUE(openPod(demoProfile.value(QStringLiteral("Hardware/Hw")).toString(),
                        demoProfile.value(QStringLiteral("Hw0/Address")).toString()));
    auto* frame = new CCfgMainFrame;
    app->m_pMainWnd = frame;
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->show();
    DocTemplate* tmpl = DocTemplate::create<CCfgDoc, CCfgFixedChildFrame, CCfgView>(
        10128, QStringLiteral("\nSetup\nSetup\nSetup (*.set)\n.set"));
    app->AddDocTemplate(tmpl);
    app->SetNewTechnique(UT_CORR_MULTI_ENC);
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    CUTContext* ctx = doc->GetUTContext();
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    ASSERT_TRUE(view);
    CCfgChanPanPage* chan = view->GetChanPage(IDD_CHAN_PAN_MULTI);
    ASSERT_TRUE(chan);
    ASSERT_TRUE(view->GetSheet()->SetActivePage(chan));
    const short prf = ctx->GetSystemPrf();

    // Low pass 15 MHz; gate 1: peaks from 60 mm over 30 mm (the back wall at 25 µs is 74 mm away).
    auto choose = [&](int id, const QString& text) {
        auto* box = byId<QComboBox>(chan, id);
        ASSERT_TRUE(box) << id;
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    choose(kLowPass, QStringLiteral("15.0 MHz"));
    choose(kFunction1, QStringLiteral("Peaks"));
    byId<QLineEdit>(chan, kStart1)->setText(QStringLiteral("60"));
    byId<QLineEdit>(chan, kWidth1)->setText(QStringLiteral("30"));
    byId<QAbstractButton>(chan, int(Cfg::IdApplyNow))->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Test... runs the dialog modally: wait for its list while it runs, then close it.
    QStringList ranges;
    short prfWhileOpen = 0;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CDlgTestChan*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        prfWhileOpen = ctx->GetSystemPrf();
        gxListCtrl* list = dlg->GetList();
        if (QTest::qWaitFor([&] { return list->GetItemCount() > 0; }, 15000)) {
            for (int r = 0; r < list->GetItemCount(); ++r)
                ranges << list->GetItemText(r, 2);
        }
        byId<QAbstractButton>(dlg, int(Cfg::IdCancel))->click();
    });
    byId<QAbstractButton>(chan, kTest)->click();

    ASSERT_FALSE(ranges.isEmpty()) << "no peaks listed";
    for (const QString& range : ranges) {
        const double mm = range.section(' ', 0, 0).toDouble();
        EXPECT_GT(mm, 60.0) << range.toStdString();
        EXPECT_LT(mm, 90.0) << range.toStdString();
    }
    EXPECT_EQ(prfWhileOpen, CDlgTestChan::TestPrf(prf, ctx->GetNumChannels(), ctx->GetCaps()->GetMinPrfHz()));
    EXPECT_EQ(ctx->GetSystemPrf(), prf);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    app->CloseAllDocuments(TRUE);
    delete frame;
}
