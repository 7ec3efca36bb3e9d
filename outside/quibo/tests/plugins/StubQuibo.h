/*
 * Supplies a network whose single hardware object, at index 0, is a member of it, so a pointer
 * from GetHw is good only while the network exists. Most calls do nothing and return TRUE; those
 * that would deliver a trace, block, image or serial reply report failure instead. The busy flag
 * is the only state the hardware object keeps, and PowerDown changes it as well as the test.
 */
#pragma once
// Test doubles of the hardware interfaces: a hardware object that answers every call with success
// and no data, whose busy state a test sets, and a network holding one of them. Header-only, so
// test plug-ins and test programs each build their own copy.
#include "outside/quibo/CHwNet.h"

#include <atomic>
#include <functional>

class StubQuibo : public CQuibo {
public:
    // Atomic, so a test may change it while another thread polls IsBusy. PowerDown sets it and
    // nothing in this class clears it.
    std::atomic<bool> busy{false};

    const char* GetRuntimeClassName() const override { return "StubQuibo"; }
    BOOL HasMotorPositions() override { return FALSE; }
    BOOL Configure(CUTContext*) override { return TRUE; }
    BOOL ConfigureScan(CUTContext*) override { return TRUE; }
    BOOL Prepare(CUTContext*) override { return TRUE; }
    BOOL FillCaps(CUTCaps*) override { return TRUE; }
    // The trace is emptied as well, so a caller that ignores the result does not see old samples.
    BOOL ReadAscan(int, QuiboTrace& trace) override {
        trace.clear();
        return FALSE;
    }
    // The block pointer is nulled, so no earlier block can be taken for a new one.
    BOOL ReadBlock(CQuiboBlock** block, int) override {
        if (block)
            *block = nullptr;
        return FALSE;
    }
    BOOL RequestNext() override { return TRUE; }
    // Succeeds without writing to the array, so the caller's values stay as they were; GetEncoder,
    // by contrast, writes 0.
    BOOL GetEncoders(DWORD, LONG*) override { return TRUE; }
    BOOL GetEncoder(int, LONG* counts) override {
        if (counts)
            *counts = 0;
        return TRUE;
    }
    BOOL PresetEncoders(DWORD, const LONG*) override { return TRUE; }
    BOOL PresetEncoder(int, LONG) override { return TRUE; }
    BOOL Start(int, int, int) override { return TRUE; }
    BOOL Pause() override { return TRUE; }
    BOOL Disarm() override { return TRUE; }
    int CheckPulserPower(CUTContext*, float*, float*) override { return 1; }
    BOOL SetChannelGain(CUTContext*, int, int) override { return TRUE; }
    BOOL ConfigureVideo(int, int, const QuiboRect&, int, int, int, short) override { return TRUE; }
    BOOL GetVideoStatus(QuiboVideoStatus*) override { return TRUE; }
    BOOL GetLed(short* percent) override {
        if (percent)
            *percent = 0;
        return TRUE;
    }
    BOOL SetLedDrive(short) override { return TRUE; }
    BOOL GetVideoImage(BYTE*, int, int) override { return FALSE; }
    BOOL StartVideo() override { return TRUE; }
    BOOL StopVideo() override { return TRUE; }
    void ShowDiagnostics(QWidget*, CMotor*) override {}
    BOOL OpenSerialChannel(int, const char*) override { return FALSE; }
    int SerialExchange(const char*, int, char*, int) override { return -1; }
    BOOL PowerDown() override {
        busy = true;
        return TRUE;
    }
    BOOL IsBusy() override { return busy ? TRUE : FALSE; }
    const char* GetErrorText() override { return nullptr; }
};

class StubHwNet : public CHwNet {
public:
    // The callback lets a test see when the network is destroyed. It may be left empty, and the
    // destructor checks for that because calling an empty std::function throws.
    explicit StubHwNet(std::function<void()> onDelete = {}) : m_onDelete(std::move(onDelete)) {}
    // hw is destroyed after this body, so it still exists while the callback runs.
    ~StubHwNet() override {
        if (m_onDelete)
            m_onDelete();
    }
    BOOL Init(int) override { return TRUE; }
    CQuibo* GetHw(int i) override { return i == 0 ? &hw : nullptr; }
    const char* GetFamilyName() const override { return "Stub"; }
    BOOL SetMode(int, int, int) override { return TRUE; }
    BOOL EnableVideo(int, int, int) override { return TRUE; }

    StubQuibo hw;

private:
    std::function<void()> m_onDelete;
};
