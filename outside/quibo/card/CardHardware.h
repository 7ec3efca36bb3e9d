#pragma once
// The hardware object of the acquisition card: the suite's acquisition calls answered through the
// card's shared memory. Configuration sends the same channel configurations as the pod's; while the
// card is armed a reader sends display requests, turns the records into blocks and signals the data
// event. Every exchange holds the object's lock (the live A-scan and the acquisition thread both
// call it); a vanished simulator makes every call fail within the bounded wait.
#include "CQuibo.h"
#include "CardLink.h"
#include "PodDecoder.h"
#include "PodRecordSet.h"
#include "PodSetup.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class CardHardware : public CQuibo {
public:
    // Errors of our own beyond the link's.
    enum Error : int { BadConfiguration = 16, NotArmed = 18 };
    static constexpr size_t MaxQueuedBytes = 8u << 20;
    // The card's display buffer: the records of one firing of the whole range must fit it.
    static constexpr size_t UtBufferBytes = 170000;

    CardHardware();
    ~CardHardware() override;

    // Connects to the card; false when no card answers.
    bool open();
    bool isConnected();

    const char* GetRuntimeClassName() const override { return "CMIRELBoard"; }
    BOOL HasMotorPositions() override { return FALSE; }
    BOOL Configure(CUTContext* context) override;
    BOOL ConfigureScan(CUTContext* context) override;
    BOOL Prepare(CUTContext* context) override;
    BOOL FillCaps(CUTCaps* caps) override;
    BOOL ReadAscan(int channel, QuiboTrace& trace) override;
    BOOL ReadBlock(CQuiboBlock** block, int recordLimit) override;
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
    // The camera: VIDEO_CONFIG with the tracking window, START_VC and STOP_VC, a frame through a
    // display request in video mode (its two fields interleaved back into lines), the LED through
    // SET_LED and GET_LED. While video runs, Start keeps video mode.
    BOOL ConfigureVideo(int frameWidth, int frameHeight, const QuiboRect& window, int rate, int p1, int p2,
                        short ledDrive) override;
    BOOL GetVideoStatus(QuiboVideoStatus* status) override;
    BOOL GetLed(short* percent) override;
    BOOL SetLedDrive(short drive) override;
    BOOL GetVideoImage(BYTE* buffer, int width, int height) override;
    BOOL StartVideo() override;
    BOOL StopVideo() override;
    void ShowDiagnostics(QWidget* parent, CMotor* motor) override;
    // The card has no pass-through serial channel.
    BOOL OpenSerialChannel(int id, const char* name) override;
    int SerialExchange(const char* send, int sendLength, char* reply, int replyCapacity) override;
    BOOL PowerDown() override;
    BOOL IsBusy() override;
    const char* GetErrorText() override;

private:
    BOOL configure(CUTContext* context, bool live);
    // Arms the card for the channel range (indices, clamped to the configured ones).
    bool arm(int first, int last);
    // Display data of the armed range, decoded; false when the card failed.
    bool fire(PodRecordSet* records, int traceChannel, std::vector<uint8_t>* trace);
    bool setEncoders(uint32_t mask, const std::array<int32_t, 8>& values);
    bool pushMotorAxes(std::array<int32_t, 8>& driven, uint32_t& drivenMask);
    void readerLoop();
    void stopReader();
    void clearQueue();
    void signal();
    BOOL result(bool ok);
    BOOL fail(int code);

    std::recursive_mutex m_lock; // every exchange, the set-up and the armed range
    CardLink m_link;
    PodSetup m_setup;
    int m_lowest = 0, m_highest = -1; // configured channel indices
    int m_first = 0, m_count = 0;     // the armed range
    size_t m_rangeBytes = 0;          // of one display write of the armed range
    std::atomic<bool> m_live{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_needsConfigure{false};
    std::atomic<bool> m_failed{false}; // the reader stopped on a failure
    PodDecoder::KnownCounts m_known{};
    uint32_t m_sequence = 0;
    std::array<int32_t, 8> m_lastPushed{};
    uint32_t m_lastPushedMask = 0;
    std::vector<uint8_t> m_display;
    std::atomic<bool> m_video{false};
    int m_videoWidth = 0, m_videoHeight = 0; // the configured tracking window

    std::mutex m_queueMutex;
    std::deque<PodBlockData> m_queue;
    size_t m_queuedBytes = 0;
    std::condition_variable m_roomFreed;
    QuiboEvent m_dataEvent;

    std::thread m_reader;
    std::atomic<bool> m_readerStop{false};
    std::string m_errorText;
};
