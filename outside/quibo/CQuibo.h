#pragma once
// A hardware object: one acquisition instrument (pod or card) of a hardware network. Everything the
// suite asks of an instrument goes through these operations; each answers non-zero on success
// unless said otherwise. Channels passed to Start/Prepare are zero-based; -1, -1 means every channel.
//
// Memory across the plug-in boundary: nothing handed out here is freed by the caller with a raw
// delete. A-scan traces are written into a vector the caller owns (ReadAscan); data blocks are
// deleted through CQuiboBlock's virtual destructor (ReadBlock), which runs the plug-in's own code.
#include "CQuiboBlock.h"
#include "QuiboEvent.h"

#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CUTContext;
class CUTCaps;
class CMotor;
class QWidget;

// One A-scan: signed 8-bit samples.
using QuiboTrace = std::vector<int8_t>;

// A rectangle of the camera image (right and bottom exclusive).
struct QuiboRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// The camera tracker's status; values[0] is the light level in percent, the rest belong to the
// hardware.
struct QuiboVideoStatus {
    int values[4] = {};
};

class CQuibo {
public:
    virtual ~CQuibo() = default;

    // The class name of the object; "CMIRELBoard" marks the PCI card.
    virtual const char* GetRuntimeClassName() const = 0;

    // Non-zero when encoder positions come from the motor drive rather than from the instrument.
    virtual BOOL HasMotorPositions() = 0;
    // Sends the context's set-up (live A-scan and configuration).
    virtual BOOL Configure(CUTContext* context) = 0;
    // Sends the context's set-up for a scan; FALSE with GetError() & 0xFFFF non-zero is a failure.
    virtual BOOL ConfigureScan(CUTContext* context) = 0;
    virtual BOOL Prepare(CUTContext* context) = 0;
    virtual BOOL FillCaps(CUTCaps* caps) = 0;
    // The latest A-scan of channel (zero-based) into trace; FALSE (trace emptied) when none came.
    virtual BOOL ReadAscan(int channel, QuiboTrace& trace) = 0;
    // A block of at most recordLimit records into *block (the caller deletes it); FALSE when none.
    virtual BOOL ReadBlock(CQuiboBlock** block, int recordLimit) = 0;
    // Asks for the next reading after one was taken (the channel test).
    virtual BOOL RequestNext() = 0;
    // The counts of the encoders in mask, in ascending encoder order (GetPositions is the same read).
    virtual BOOL GetEncoders(DWORD mask, LONG* counts) = 0;
    virtual BOOL GetPositions(DWORD mask, LONG* counts) { return GetEncoders(mask, counts); }
    virtual BOOL GetEncoder(int encoder, LONG* counts) = 0;
    virtual BOOL PresetEncoders(DWORD mask, const LONG* counts) = 0;
    virtual BOOL PresetEncoder(int encoder, LONG counts) = 0;
    // Fires channels first to last (zero-based; -1, -1 = the whole set-up); mode 1 runs continuously.
    virtual BOOL Start(int first, int last, int mode) = 0;
    virtual BOOL Pause() = 0;
    virtual BOOL Disarm() = 0;
    // Checks voltage, pulse width and PRF against the pulser; 0 when exceeded, with the largest
    // allowed voltage in *allowedVolts and a second limit value in *second (either may be null).
    virtual int CheckPulserPower(CUTContext* context, float* allowedVolts, float* second) = 0;
    virtual BOOL SetChannelGain(CUTContext* context, int mode, int channel) = 0;
    virtual BOOL ConfigureVideo(int frameWidth, int frameHeight, const QuiboRect& window, int rate, int p1,
                                int p2, short ledDrive) = 0;
    virtual BOOL GetVideoStatus(QuiboVideoStatus* status) = 0;
    virtual BOOL GetLed(short* percent) = 0;
    virtual BOOL SetLedDrive(short drive) = 0;
    // The camera image, 8-bit grey, width x height bytes row after row, into buffer.
    virtual BOOL GetVideoImage(BYTE* buffer, int width, int height) = 0;
    virtual BOOL StartVideo() = 0;
    virtual BOOL StopVideo() = 0;
    virtual void ShowDiagnostics(QWidget* parent, CMotor* motor) = 0;
    // Opens the instrument's pass-through serial channel (id and device name, e.g. 100, "EZSERVO").
    virtual BOOL OpenSerialChannel(int id, const char* name) = 0;
    // Sends sendLength bytes (0: only poll) and copies what has arrived, at most replyCapacity bytes,
    // into reply; answers the number of bytes copied, negative on failure.
    virtual int SerialExchange(const char* send, int sendLength, char* reply, int replyCapacity) = 0;
    // Idles the instrument; afterwards IsBusy answers non-zero until it is configured again.
    virtual BOOL PowerDown() = 0;
    virtual BOOL IsBusy() = 0;
    // The text of the last error, or null.
    virtual const char* GetErrorText() = 0;

    // Signalled when data is ready; null when reads do not wait.
    QuiboEvent* GetDataEvent() const { return m_pDataEvent; }
    // The last error code (the low 16 bits carry it).
    int GetError() const { return m_nError; }

protected:
    void SetDataEvent(QuiboEvent* event) { m_pDataEvent = event; }
    void SetError(int code) { m_nError = code; }

private:
    QuiboEvent* m_pDataEvent = nullptr;
    std::atomic<int> m_nError{0};
};
