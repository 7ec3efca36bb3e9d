#pragma once
// The pulse-echo view's scan tests: a hardware object without data that counts what the view and its
// worker ask of it, a context of a small single-channel scan on a simulated fast axis, and a new-scan
// document shown in a view that scans with that hardware.
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/MessageBox.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include <atomic>
#include <memory>
#include <vector>

namespace petest {

// The tests' application on the offscreen platform unless the environment names another.
inline QApplication* offscreenApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}

// A hardware object without data that counts its starts, disarms, set-ups and idlings and may refuse
// the set-up.
class CountingQuibo : public StubQuibo {
public:
    BOOL ConfigureScan(CUTContext*) override {
        ++configures;
        busy = false;
        if (failCode < 0)
            return TRUE;
        SetError(failCode);
        return FALSE;
    }
    BOOL PowerDown() override {
        ++powerDowns;
        busy = true;
        return TRUE;
    }
    const char* GetErrorText() override { return text; }
    BOOL Start(int, int, int) override {
        ++starts;
        return TRUE;
    }
    BOOL Disarm() override {
        ++disarms;
        return TRUE;
    }
    int failCode = -1;
    const char* text = nullptr;
    std::atomic<int> starts{0}, disarms{0}, configures{0}, powerDowns{0};
};

// Channel 1 with its peak gate; scan axes 0 and 1 over 0 ... 4 mm in 1 mm steps on a simulated (by
// default) fast and an encoder slow manipulator axis. On an encoder fast axis the hardware's counts
// stay 0, so the scan runs until it is stopped.
CUTContext makeContext(int fastDrive = DRIVE_SIMULATE) {
    CUTContext c;
    c.SetupDefaults(UT_PULSE_ECHO);
    UTFn15* manip = c.GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? fastDrive : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(100);
        axis->SetCalibDistance(10.0f);
        CUTScanAxis* s = c.GetScanInfo()->GetAxis(a);
        s->SetAxisNumber(a);
        s->SetStart(0.0f);
        s->SetEnd(4.0f);
        s->SetStepSize(1.0f);
    }
    return c;
}

class PeViewTest : public PrivateProfileTest {
protected:
    void TearDown() override {
        setMessageBoxResponder({});
        view.reset();
        doc.reset();
        PrivateProfileTest::TearDown();
    }
    void startView(const CUTContext& context, CQuibo* hw, bool scan = true) {
        view.reset();
        doc = std::make_unique<CPulseEchoDoc>();
        doc->m_bAutoDelete = FALSE;
        *doc->GetUTContext() = context;
        doc->SetScanStart(scan ? TRUE : FALSE);
        view = std::make_unique<CPulseEchoView>();
        view->resize(400, 300);
        view->setDocument(doc.get());
        view->SetScanHardware(hw, nullptr);
        view->show();
        view->OnInitialUpdate();
    }
    static std::vector<QString> messages() {
        std::vector<QString> out;
        for (const MessageBoxCall& c : messageBoxCalls())
            out.push_back(c.text);
        return out;
    }
    std::unique_ptr<CPulseEchoDoc> doc;
    std::unique_ptr<CPulseEchoView> view;
};

} // namespace petest
