#pragma once
// A test application standing on the simulated motor plug-in: the motor comes from the plug-in
// named "SIMMOTOR" (through the profile, as the program loads it), and hardware object 0 reports the
// simulated axes as its encoders, as the pod does. The inspection context has manipulator axes whose
// encoder numbers equal their axis numbers. Header-only, so each test program builds its own copy.
#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/Profile.h"
#include "setora/framework/CCfgApp.h"

#include <QApplication>

#include <atomic>

// Encoders that are the motor's axis positions; reads can be made to fail.
class SimEncoderQuibo : public StubQuibo {
public:
    CMotor* motor = nullptr;
    std::atomic<bool> readable{true};
    BOOL GetEncoder(int encoder, LONG* counts) override {
        if (!readable || !motor || !counts)
            return FALSE;
        return motor->GetPosition(encoder, counts);
    }
    BOOL PresetEncoder(int encoder, LONG counts) override {
        return motor && motor->SetPosition(encoder, counts) ? TRUE : FALSE;
    }
};

class SimEncoderNet : public CHwNet {
public:
    BOOL Init(int) override { return TRUE; }
    CQuibo* GetHw(int i) override { return i == 0 ? &hw : nullptr; }
    const char* GetFamilyName() const override { return "SimEncoder"; }
    BOOL SetMode(int, int, int) override { return TRUE; }
    BOOL EnableVideo(int, int, int) override { return TRUE; }
    SimEncoderQuibo hw;
};

class SimMotorApp : public CCfgApp {
public:
    SimMotorApp() { m_pHwNet = &m_net; }
    ~SimMotorApp() override {
        m_pHwNet = nullptr; // not owned by the application here
    }
    // Loads the simulated motor and drives the context's motorised axes with it.
    bool loadMotor(CUTContext& context) {
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Motor"), QStringLiteral("SIMMOTOR"));
        if (!LoadMotor() || !m_pMotor)
            return false;
        m_net.hw.motor = m_pMotor;
        return m_pMotor->Configure(&context, -1) != FALSE;
    }
    void dropMotor() {
        m_net.hw.motor = nullptr;
        FreeMotor();
    }
    void dropHardware() { m_pHwNet = nullptr; }
    SimEncoderQuibo& encoders() { return m_net.hw; }

private:
    SimEncoderNet m_net;
};

// Manipulator axis n: motorised, millimetres, 100 counts per mm, 10 mm/s (1000 counts/s), the given
// stall time, encoder n.
inline UTFn6* setUpAxis(CUTContext& context, int n, float stallSeconds = 0.2f, int driveType = DRIVE_MOTOR) {
    UTFn15* manip = context.GetManip();
    if (manip->GetNumAxes() <= n)
        manip->SetNumAxes(n + 1);
    UTFn6* axis = manip->GetAxis(n);
    axis->SetName(QStringLiteral("Axis%1").arg(n + 1));
    axis->SetAxisUnits(AXIS_MM);
    axis->SetCalibEncoderCounts(1000);
    axis->SetCalibDistance(10.0f);
    axis->SetVelocity(10.0f);
    axis->SetStall(stallSeconds);
    axis->SetEncoder(short(n));
    axis->SetDriveType(driveType);
    return axis;
}

// The test process's application, left to the process's end (Qt's devices must outlive it).
inline QApplication& testQtApp() {
    static int argc = 1;
    static char name[] = "motor_dialog_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? *app : *qApp;
}
