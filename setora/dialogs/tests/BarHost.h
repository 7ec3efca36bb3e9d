#pragma once
// A main frame showing its live A-scan bar over the settings view of a new settings document whose channels a
// test shapes, and a hardware object that hands the bar a flat trace: the dialogs that work with the bar run
// against it. Include from one source file per test program (it registers the application object).
#include "DialogsQtApp.h"

#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgView.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/View.h"

#include <memory>

#include <gtest/gtest.h>

namespace barhost {

class TraceHw : public StubQuibo {
public:
    BOOL ReadAscan(int, QuiboTrace& trace) override {
        trace.assign(100, 0);
        return TRUE;
    }
};

class TraceNet : public StubHwNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &trace : nullptr; }
    TraceHw trace;
};

class HostApp : public CCfgApp {
public:
    HostApp() : CCfgApp(QStringLiteral("Test")) { m_pHwNet = new TraceNet; }
};

class BarHost : public ::testing::Test {
protected:
    void SetUp() override {
        clearMessageBoxCalls();
        app = std::make_unique<HostApp>();
        frame = new CCfgMainFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->show();
        tmpl = DocTemplate::create<CCfgDoc, CCfgFixedChildFrame, CCfgView>(
            10128, QStringLiteral("\nSetup\nSetup\nSetup (*.set)\n.set"));
        app->AddDocTemplate(tmpl);
        doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
        ASSERT_TRUE(doc);
        context = doc->GetUTContext();
        if (View* view = doc->GetFirstView())
            frame->MDIActivate(view->GetParentFrame());
        bar = frame->GetAscanDlgBar();
        bar->resize(650, 160);
    }
    void TearDown() override {
        setMessageBoxResponder({});
        app->CloseAllDocuments(TRUE);
        delete frame;
        app.reset();
    }
    // Channel 1 with this digitiser frequency and rectification, shown by the bar.
    void showChannel(float digFreqMHz, int rectify) {
        UTFn7* channel = context->GetChannel(1);
        channel->SetDigFreq(digFreqMHz);
        channel->SetRectifyType(rectify);
        channel->SetUnits(GATE_MM);
        if (!channel->GetGate(-3)) {
            CUTGate* gate = channel->AddGate(-3);
            gate->SetGateStart(10);
            gate->SetGateWidth(40);
        }
        if (!frame->IsAscanBarVisible())
            frame->OnViewAscanBar();
        frame->OnDocChange(doc);
        bar->Fire();
    }

    std::unique_ptr<HostApp> app;
    CCfgMainFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
    CCfgDoc* doc = nullptr;
    CUTContext* context = nullptr;
    CAscanDlgBar* bar = nullptr;
};

} // namespace barhost
