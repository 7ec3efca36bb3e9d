#pragma once
// The hardware object of a pod: the acquisition calls of the suite answered over the pod protocol.
// Configuration turns the inspection context into channel, encoder and scan configurations; data
// blocks come from a background reader while the pod is armed; a lost pod makes every call fail
// with an error code instead of waiting.
#include "PodSession.h"
#include "PodSetup.h"
#include "platform/WinTypes.h"

#include <functional>
#include <mutex>
#include <string>

class CUTContext;
class CUTCaps;

class PodHardware {
public:
    enum Error : DWORD { BadSetup = PodSession::BadConfiguration };

    PodHardware();
    ~PodHardware();

    // Connects to the pod at host:port; false when nothing answers as a pod.
    bool open(const std::string& host, uint16_t port);
    // Live traces come compressed from the pod (expanded here) when set.
    void setCompressTraces(bool on) { m_compress = on; }

    BOOL HasMotorPositions() const { return FALSE; }
    BOOL Configure(CUTContext* context);
    BOOL ConfigureScan(CUTContext* context);
    BOOL Prepare(CUTContext* context);
    BOOL FillCaps(CUTCaps* caps);
    // The channel's live trace as signed 8-bit samples in a buffer from new[]; 0 without one.
    int ReadAscan(int channel, BYTE** samples, int* count);
    PodSession::Block* takeBlock(int limit);
    BOOL RequestNext() { return m_session.isConnected() ? TRUE : FALSE; }
    BOOL GetEncoders(DWORD mask, LONG* counts);
    BOOL GetEncoder(int encoder, LONG* counts);
    BOOL GetPositions(DWORD mask, LONG* counts) { return GetEncoders(mask, counts); }
    BOOL PresetEncoders(DWORD mask, const LONG* counts);
    BOOL PresetEncoder(int encoder, LONG counts);
    BOOL Start(int first, int last, int mode);
    BOOL Pause();
    BOOL Disarm();
    BOOL PowerDown();
    BOOL IsBusy() const;
    // 0 when the context's pulser voltage exceeds what the pod allows; *allowed gets that voltage.
    int CheckPulserPower(CUTContext* context, float* allowed);
    BOOL SetChannelGain(CUTContext* context, int mode, int channelIndex);
    BOOL SetLedDrive(short drive);
    BOOL GetLed(short* percent);
    // Sends bytes to the motor drive's serial channel that the pod carries; the reply bytes the
    // pod returns are appended to reply.
    BOOL SerialExchange(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& reply);
    BOOL OpenSerialChannel() const { return m_session.isConnected() ? TRUE : FALSE; }
    // A text for the diagnostics dialog: the pod's address and what its self-test answered.
    std::string diagnostics();

    DWORD GetError() const { return DWORD(m_session.error()) & 0xFFFF; }
    const char* GetErrorText();
    // Called with true while data blocks wait (or the pod is lost), false when none do.
    void setDataHook(std::function<void(bool)> hook) { m_session.setDataHook(std::move(hook)); }

private:
    BOOL configure(CUTContext* context, bool live);

    PodSession m_session;
    std::mutex m_setupMutex;
    PodSetup m_setup;
    bool m_compress = true;
    std::string m_address;
    std::string m_errorText;
};
