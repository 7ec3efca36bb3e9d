#pragma once
// The conversation with one pod: configuration, arming, encoders, the live trace and the data
// blocks that a background reader fetches while the pod is armed. This is the protocol side of the
// pod hardware object; it knows nothing of the inspection context.
#include "PodDecoder.h"
#include "PodLayout.h"
#include "PodLink.h"
#include "PodRecordSet.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PodSession {
public:
    // Errors of our own beyond the link's; every one is non-zero in its low 16 bits.
    enum Error : int { BadConfiguration = 16, PodRefused = 17, NotArmed = 18 };

    // One block of records; payload offsets index `bytes`, shared with blocks split off the same fetch.
    using Block = PodBlockData;

    static constexpr uint32_t FetchBytes = 256 * 1024; // SYNC_RECORD request size
    static constexpr size_t MaxQueuedBytes = 8u << 20;
    static constexpr int MotionTickMs = 10; // how often a hand-moved scanner's encoders advance

    PodSession();
    ~PodSession();

    bool connect(const std::string& host, uint16_t port);
    bool isConnected() const { return m_link.isOpen(); }
    int error() const { return m_error.load(); }
    void clearError() { m_error = 0; }
    void setFailure(int code);

    // Called with true when blocks wait to be read and false when none do (any thread). Once
    // setDataHook returns, the previous hook is not running and is never called again.
    void setDataHook(std::function<void(bool)> hook);

    bool capabilities(std::vector<uint8_t>& block);
    // Sends every channel configuration, the encoder and scan configurations, then arms the pod
    // for live traces. The layout describes what the channel configurations said.
    bool configure(const PodLayout& layout, const std::vector<std::vector<uint8_t>>& channelConfigs,
                   uint32_t encoderInvert, const std::vector<uint8_t>& scanConfig, bool compress);
    // Arms the pod for the channel range and starts fetching data blocks.
    bool start(int first, int last);
    // Stops firing; with `keep` the blocks already fetched stay readable.
    bool stop(bool keep);
    // Resets the pod to its idle state; it must be configured again.
    bool powerDown();
    bool isArmed() const { return m_armed.load(); }
    bool needsConfigure() const { return m_needsConfigure.load(); }

    bool readTrace(int channelIndex, std::vector<uint8_t>& trace);
    // Takes up to `limit` records; false when none are waiting.
    bool takeBlock(int limit, Block& out);
    bool hasBlocks() const;

    // Current counts of encoders 0 to 7.
    bool encoders(std::array<int32_t, 8>& counts);
    bool presetEncoders(uint32_t mask, const int32_t* counts);

    bool setLed(int16_t drive);
    bool mduExchange(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply);
    bool macAddress(std::vector<uint8_t>& mac);
    // Sends one command and checks the reply status; the payload is returned.
    bool command(uint16_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>* reply = nullptr);

    // Gives the records of one fetch the positions of the motor-driven encoders at their own firing's
    // time: the fetch's firings (by sequence) are spread evenly over from ... to and each driven
    // encoder of encoderMask is read from the simulated axis table at that time. Encoders the motor
    // does not drive keep the pod's counts.
    static void stampDrivenCounts(std::vector<PodRecord>& records, uint32_t encoderMask,
                                  std::chrono::steady_clock::time_point from,
                                  std::chrono::steady_clock::time_point to);

private:
    void readerLoop();
    // Decodes a fetched reply and queues its records; false (the error set) when it is malformed.
    bool queueFetched(const PodLayout& layout, const PodDecoder::KnownCounts& known, PodLink::Frame&& fetched,
                      std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to);
    // After a failed exchange: the link's error, and when the link is lost, the state that goes with it.
    void noteLinkFailure();
    void stopReader();
    bool pollEncoders(std::array<int32_t, 8>& counts);
    bool pushMotorAxes();
    void signal();

    PodLink m_link;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_live{false}; // the pod answers display requests
    std::atomic<bool> m_needsConfigure{false};
    bool m_compress = false;

    mutable std::mutex m_stateMutex; // layout, known counts, queue
    PodLayout m_layout;
    PodDecoder::KnownCounts m_known{};
    uint32_t m_sequence = 0;
    std::deque<Block> m_queue;
    size_t m_queuedBytes = 0;
    std::condition_variable m_roomFreed;
    std::function<void(bool)> m_hook;

    // The reader thread is started by the GUI thread and may be stopped by an acquisition worker.
    std::mutex m_readerMutex;
    std::thread m_reader;
    std::atomic<bool> m_readerStop{false};
    std::array<int32_t, 8> m_lastPushed{};
    std::atomic<uint32_t> m_lastPushedMask{0}; // 0 after a preset: push the motor axes again
};
