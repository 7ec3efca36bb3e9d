// Serial ports on real pseudo-terminals: how COM numbers map to devices, exclusive opening, and the
// send and receive calls against a scripted device.
#include "outside/serino/CSerinoClass.h"
#include "outside/serino/SerialPortMap.h"

#include "PtyDevice.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Qt takes a plain function as message handler, so the texts are gathered in a global that SetUp
// empties for each test.
QStringList g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

class SerinoTest : public ::testing::Test {
protected:
    // folder and device are already built at this point, so warnings from their constructors are
    // not recorded, while those from the test body are.
    void SetUp() override {
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(recordWarning);
        folder.link(3, device.path());
    }
    void TearDown() override {
        // The previous handler goes back first; then any warning or worse logged during the test
        // makes it fail, whatever its own checks said.
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
    }
    // Opens COM3 as the devices of the suite do.
    static int openCom3(CSerinoClass& port) { return port.open_port(2, 9600, CSerinoClass::NoParity, 1, 8); }

    // Declared before device and so destroyed after it: the environment variable is restored once
    // the device's thread has ended.
    SerialFolder folder;
    PtyDevice device;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(SerinoTest, ComNumbersMapToLinksOrToTheFirstUartDevices) {
    EXPECT_EQ(SerialPortMap::folder(), folder.path());
    EXPECT_EQ(SerialPortMap::path(3), folder.entry(3));
    EXPECT_EQ(SerialPortMap::device(3), QFileInfo(device.path()).canonicalFilePath());
    // The fixture hides every number with a dangling link, so the entry must be removed before the
    // fallback applies. Only path() is checked here, because device() would depend on the UARTs of
    // the machine.
    folder.unlink(1);
    EXPECT_EQ(SerialPortMap::path(1), "/dev/ttyS0");
    folder.unlink(12);
    EXPECT_EQ(SerialPortMap::path(12), "/dev/ttyS11");
    EXPECT_EQ(SerialPortMap::path(0), QString());
    EXPECT_EQ(SerialPortMap::path(256), QString());
    EXPECT_EQ(SerialPortMap::device(4), QString()); // hidden: the link leads nowhere

    QFile plain(folder.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    folder.link(5, plain.fileName());
    EXPECT_EQ(SerialPortMap::device(5), QString()); // not a character device
    // The name of a pseudo-terminal does not start with ttyS, so the answer comes without opening
    // the device.
    EXPECT_FALSE(SerialPortMap::isPlaceholder(device.path()));

    qputenv("VAXO_SERIAL_DIR", "relative/serial"); // only an absolute folder counts
    EXPECT_EQ(SerialPortMap::folder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vaxo/serial");
    qputenv("VAXO_SERIAL_DIR", QFile::encodeName(folder.path()));
}

TEST_F(SerinoTest, APortIsHeldExclusivelyUntilClosed) {
    CSerinoClass port;
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(openCom3(port), 0);
    EXPECT_TRUE(port.isOpen());
    // open_port counts from zero and portNumber from one: index 2 is COM3.
    EXPECT_EQ(port.portNumber(), 3);
    EXPECT_TRUE(device.isExclusive());
    EXPECT_TRUE(CSerinoClass::isHeld(3));

    // COM7 is never opened by the first port, yet it must be refused and count as held, since
    // holding goes by the device and not by the number.
    folder.link(7, device.path()); // a second name for the same device
    CSerinoClass other;
    EXPECT_EQ(openCom3(other), 0);
    EXPECT_EQ(other.open_port(6, 9600, CSerinoClass::NoParity, 1, 8), 0);
    EXPECT_TRUE(CSerinoClass::isHeld(7));

    port.close_port();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 0);
    EXPECT_FALSE(CSerinoClass::isHeld(3));
    // The object that was refused twice opens without being recreated, so a failed open leaves it
    // usable.
    EXPECT_NE(other.open_port(6, 9600, CSerinoClass::NoParity, 1, 8), 0);
    EXPECT_EQ(other.portNumber(), 7);
}

TEST_F(SerinoTest, OpeningRefusesMissingPortsAndBadSettings) {
    struct Case {
        const char* what;
        int index, baud, parity, stopBits, dataBits;
        bool opens;
    };
    const Case cases[] = {
        {"COM3 at 38400, even parity, two stop bits, 7 data bits", 2, 38400, CSerinoClass::EvenParity, 2, 7,
         true},
        {"hidden COM4", 3, 9600, CSerinoClass::NoParity, 1, 8, false},
        {"COM0", -1, 9600, CSerinoClass::NoParity, 1, 8, false},
        {"COM256", 255, 9600, CSerinoClass::NoParity, 1, 8, false},
        {"no baud rate", 2, 0, CSerinoClass::NoParity, 1, 8, false},
        {"unknown parity", 2, 9600, 7, 1, 8, false},
        {"three stop bits", 2, 9600, CSerinoClass::NoParity, 3, 8, false},
        {"nine data bits", 2, 9600, CSerinoClass::NoParity, 1, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case. The first case leaves its port open, so finding COM3 free in
        // the second also shows that destruction releases the device.
        CSerinoClass port;
        EXPECT_EQ(port.open_port(c.index, c.baud, c.parity, c.stopBits, c.dataBits) != 0, c.opens);
        EXPECT_EQ(port.isOpen(), c.opens);
        // COM3 is asked about in every row, as the one row that opens anything opens COM3.
        EXPECT_EQ(CSerinoClass::isHeld(3), c.opens);
    }
    // On a port that was never opened, sending and receiving return 0.
    CSerinoClass closed;
    char buffer[4];
    QByteArray text;
    EXPECT_EQ(closed.send_buf("ab", 2), 0);
    EXPECT_EQ(closed.receive_buf(buffer, 4, 10), 0);
    EXPECT_EQ(closed.receive_string(text, 0), 0);
}

TEST_F(SerinoTest, BytesGoOutAsGivenAndRepliesEndAtTheirLengthOrAGap) {
    CSerinoClass port;
    ASSERT_NE(openCom3(port), 0);
    // The last reply queued for a request is repeated, so this single entry serves both the whole
    // and the cut row.
    device.answer(QByteArray("\x55\x51\x1A\x06", 4), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    device.answer(QByteArray("\x65\x02", 2), QByteArray("\x03", 1));

    struct Case {
        const char* what;
        QByteArray request;
        int maxLength;
        QByteArray reply;
    };
    // The order matters: the cut row leaves bytes 5 and 6 unread, and the row after it must still
    // receive only its own 3. The last request matches no scripted one, so the device drops it
    // byte by byte and stays silent.
    const Case cases[] = {
        {"the whole reply", QByteArray("\x55\x51\x1A\x06", 4), 6, QByteArray("\x01\x02\x03\x04\x05\x06", 6)},
        {"cut at the maximum", QByteArray("\x55\x51\x1A\x06", 4), 4, QByteArray("\x01\x02\x03\x04", 4)},
        {"a short reply ends after the gap", QByteArray("\x65\x02", 2), 9, QByteArray("\x03", 1)},
        {"no reply", QByteArray("\x65\x01", 2), 2, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.clearReceived();
        EXPECT_NE(port.send_buf(c.request.constData(), static_cast<int>(c.request.size())), 0);
        char buffer[16] = {};
        const int n = port.receive_buf(buffer, c.maxLength, 10);
        EXPECT_EQ(QByteArray(buffer, n), c.reply);
        // The device records input on its own thread. Without this wait the comparison could run
        // too early, above all in the row without a reply, and late bytes could land in the next
        // row after its clearReceived.
        ASSERT_TRUE(device.waitForReceived(static_cast<int>(c.request.size())));
        EXPECT_EQ(device.received(), c.request);
    }
    EXPECT_EQ(port.send_buf(nullptr, 2), 0);
    EXPECT_EQ(port.send_buf("x", 0), 0);
}

TEST_F(SerinoTest, TextsAreOneLineWithinTheirLength) {
    CSerinoClass port;
    ASSERT_NE(openCom3(port), 0);
    device.answer("get-360", "\r\n-12.5\r\n");
    // The scripted request includes the carriage return, because the device sees the terminator as
    // part of the bytes sent.
    device.answer("\xFF/8V\r", "ab/0 PA Switch version-1078\r\n");
    device.answer("bare", "123.25");
    device.answer("long", "abcdefghijklmnop\r");

    struct Case {
        const char* what;
        const char* text;
        char terminator;
        int maxLength;
        QByteArray reply;
    };
    // The cut row takes 10 of 16 letters and leaves "klmnop" with its line end behind; the next
    // row expects an empty reply, so those leftovers must not be returned there.
    const Case cases[] = {
        {"line ends before the text are skipped", "get-360", 0, 10, "-12.5"},
        {"terminator appended", "\xFF/8V", '\r', 255, "ab/0 PA Switch version-1078"},
        {"no length: the default", "\xFF/8V", '\r', 0, "ab/0 PA Switch version-1078"},
        {"a text without a line end ends after the gap", "bare", 0, 255, "123.25"},
        {"cut at the length", "long", 0, 10, "abcdefghij"},
        {"no reply", "nothing", 0, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.clearReceived();
        EXPECT_NE(port.send_string(c.text, c.terminator), 0);
        // Starting from a non-empty text shows that receive_string replaces the old content, and
        // empties it when no reply comes.
        QByteArray text = "old";
        EXPECT_EQ(port.receive_string(text, c.maxLength), c.reply.size());
        EXPECT_EQ(text, c.reply);
        QByteArray sent(c.text);
        // A terminator of 0 means none: no zero byte is expected on the line.
        if (c.terminator)
            sent.append(c.terminator);
        ASSERT_TRUE(device.waitForReceived(static_cast<int>(sent.size())));
        EXPECT_EQ(device.received(), sent);
    }
}

TEST_F(SerinoTest, SendingDropsInputThatCameUnasked) {
    CSerinoClass port;
    ASSERT_NE(openCom3(port), 0);
    device.answer("ping", "pong\r");
    device.send("late reply\r");
    // Wait for the unasked text to reach the port before the request goes out.
    QByteArray seen;
    // Reading 4 of the 11 bytes proves that the text has arrived and leaves " reply" with its line
    // end in the port. If send_string did not discard that, the next receive would return it
    // instead of "pong".
    ASSERT_EQ(port.receive_string(seen, 4), 4);
    EXPECT_EQ(seen, "late");
    ASSERT_NE(port.send_string("ping", 0), 0);
    QByteArray text;
    EXPECT_EQ(port.receive_string(text, 0), 4);
    EXPECT_EQ(text, "pong");
}

TEST_F(SerinoTest, AnyThreadMayUseAnOpenPort) {
    CSerinoClass port;
    ASSERT_NE(openCom3(port), 0);
    device.answer("A", "1\r");
    device.answer("B", "2\r");
    // Each round overwrites reply, so only the reply of the twentieth is compared afterwards.
    auto exchange = [&port](const char* request, QByteArray& reply) {
        for (int i = 0; i < 20; ++i) {
            port.send_string(request, 0);
            port.receive_string(reply, 0);
        }
    };
    QByteArray a, b;
    std::thread other([&] { exchange("A", a); });
    // Joining before the second exchange means the threads use the port one after the other, not
    // at the same time.
    other.join();
    exchange("B", b);
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
    // The port is closed by a different thread from the one that opened it.
    std::thread closer([&] { port.close_port(); });
    closer.join();
    EXPECT_FALSE(port.isOpen());
}

} // namespace
