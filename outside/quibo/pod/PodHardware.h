#pragma once
// The hardware object of a pod: the acquisition calls of the suite answered over the pod protocol.
// Configuration turns the inspection context into channel, encoder and scan configurations; data
// blocks come from a background reader while the pod is armed and signal the data event; a lost
// pod makes every call fail with an error code instead of waiting.
#include "CQuibo.h"
#include "PodSession.h"
#include "PodSetup.h"

#include <mutex>
#include <string>

class PodHardware : public CQuibo {
public:
    PodHardware();
    ~PodHardware() override;

    // Connects to the pod at host:port; false when nothing answers as a pod.
    bool open(const std::string& host, uint16_t port);
    // Live traces come compressed from the pod (expanded here) when set.
    void setCompressTraces(bool on) { m_compress = on; }
    bool isConnected() const { return m_session.isConnected(); }

    const char* GetRuntimeClassName() const override { return "CPodHw"; }
    // The pod's encoders are the positions; a motor drive's axes reach it as encoder presets.
    BOOL HasMotorPositions() override { return FALSE; }
    BOOL Configure(CUTContext* context) override;
    BOOL ConfigureScan(CUTContext* context) override;
    BOOL Prepare(CUTContext* context) override;
    BOOL FillCaps(CUTCaps* caps) override;
    BOOL ReadAscan(int channel, QuiboTrace& trace) override;
    BOOL ReadBlock(CQuiboBlock** block, int recordLimit) override;
    // The reader fetches continuously while armed: nothing to ask for.
    BOOL RequestNext() override;
    BOOL GetEncoders(DWORD mask, LONG* counts) override;
    BOOL GetEncoder(int encoder, LONG* counts) override;
    BOOL PresetEncoders(DWORD mask, const LONG* counts) override;
    BOOL PresetEncoder(int encoder, LONG counts) override;
    BOOL Start(int first, int last, int mode) override;
    BOOL Pause() override;
    BOOL Disarm() override;
    int CheckPulserPower(CUTContext* context, float* allowedVolts, float* second) override;
    BOOL SetChannelGain(CUTContext* context, int mode, int channel) override;
    // The pod has no camera: video calls answer FALSE, starting and stopping video do nothing.
    BOOL ConfigureVideo(int frameWidth, int frameHeight, const QuiboRect& window, int rate, int p1, int p2,
                        short ledDrive) override;
    BOOL GetVideoStatus(QuiboVideoStatus* status) override;
    // The pod keeps the LED drive it is sent but never reports the light: 0 %, FALSE.
    BOOL GetLed(short* percent) override;
    BOOL SetLedDrive(short drive) override;
    BOOL GetVideoImage(BYTE* buffer, int width, int height) override;
    BOOL StartVideo() override { return TRUE; }
    BOOL StopVideo() override { return TRUE; }
    void ShowDiagnostics(QWidget* parent, CMotor* motor) override;
    BOOL OpenSerialChannel(int id, const char* name) override;
    int SerialExchange(const char* send, int sendLength, char* reply, int replyCapacity) override;
    BOOL PowerDown() override;
    BOOL IsBusy() override;
    const char* GetErrorText() override;

    // The diagnostics text: the pod's address and what its self-test answered.
    std::string diagnostics();

private:
    BOOL configure(CUTContext* context, bool live);
    // Publishes the session's error code through GetError and answers ok.
    BOOL result(bool ok);

    PodSession m_session;
    QuiboEvent m_dataEvent;
    std::mutex m_setupMutex;
    PodSetup m_setup;
    bool m_compress = true;
    std::string m_address;
    std::string m_errorText;
};
