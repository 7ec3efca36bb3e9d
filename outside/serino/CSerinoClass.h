#pragma once
// A serial port opened by COM number (SerialPortMap says which device that is), exclusively: no other
// program, and no other port object of this one, opens the device while it is held. The exchanges of
// an open port all run on one thread that owns it, so any thread may call; every call waits a bounded
// time. Replies are read as they arrive, so a caller gets what came within the waits below.
#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

class CSerinoClass {
public:
    // Parity values: 0 none, 1 odd, 2 even, 3 mark, 4 space.
    enum Parity { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };

    // Longest wait of a receive for its reply, counted from the call.
    static constexpr int kReplyTimeoutMs = 500;
    // Silence after which a text without a line end counts as complete.
    static constexpr int kTextGapMs = 50;
    // Longest text receive_string takes when it is given no length.
    static constexpr int kDefaultTextLength = 255;

    CSerinoClass();
    virtual ~CSerinoClass();
    CSerinoClass(const CSerinoClass&) = delete;
    CSerinoClass& operator=(const CSerinoClass&) = delete;

    // Opens COM port index + 1 (closing this object's port first) with the given baud rate, parity,
    // stop bits (1 or 2) and data bits (5 to 8); non-zero when it opened.
    int open_port(int index, int baud, int parity, int stopBits, int dataBits);
    void close_port();
    bool isOpen() const;
    // The COM number of the open port, 0 when closed.
    int portNumber() const;

    // Drops unread input (a late reply to an earlier request), then writes the bytes; non-zero when
    // all went out.
    int send_buf(const void* data, int length);
    // Up to maxLength bytes into buffer: it returns once maxLength have come, once gapMs pass without
    // a further byte after the first, or kReplyTimeoutMs after the call. The number received.
    int receive_buf(void* buffer, int maxLength, int gapMs);
    // As send_buf for the text, followed by the terminator unless it is 0.
    int send_string(const char* text, char terminator);
    // One line of text, line ends before it skipped: it ends at a carriage return or line feed (not
    // kept), at maxLength characters (0: kDefaultTextLength), after kTextGapMs of silence, or
    // kReplyTimeoutMs after the call. Its length.
    int receive_string(QByteArray& text, int maxLength);

    // True while a port object of this program holds the device COMn leads to.
    static bool isHeld(int com);

private:
    class Worker;
    mutable std::mutex m_mutex;
    std::unique_ptr<Worker> m_worker;
    QString m_device;
    int m_nPort = 0;
};
