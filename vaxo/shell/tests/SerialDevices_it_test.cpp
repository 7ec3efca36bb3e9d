// The main program with serial devices named in its profile and linked as COM ports: at start-up it
// sets up the orientation sensor on its port, reports the missing inclinometer, and looks for the
// multiplexer boards without disturbing the ports it already holds.
#include "outside/serino/tests/PtyDevice.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(VaxoSerialDevices, StartUpOpensTheLinkedPortsAndSearchesTheOthers) {
    static int argc = 1;
    static char name[] = "serialdevices_it_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QFile::remove(Profile::path());
    Profile::writeString("Hardware", "Hw", "quibotest_hwnet");
    Profile::writeInt("Hardware", "BNO055", 4);
    Profile::writeInt("Hardware", "LDInc", 3);
    // The association question comes late in start-up: once it shows, the devices are set up.
    Profile::writeInt("Settings", "RegisterFileTypes", -1);

    SerialFolder folder;
    PtyDevice bridge, board;
    folder.link(4, bridge.path());
    folder.link(5, board.path());
    const QByteArray init = bytes({0x5A, 0x02, 0x60, 0x0E, 0x55, 0x51, 0x00, 0x01, 0x55, 0x50, 0x41, 0x01,
                                   0x21, 0x55, 0x50, 0x42, 0x01, 0x04, 0x55, 0x50, 0x3D, 0x01, 0x0C});
    bridge.answer(init.mid(0, 4), bytes({0xFF, 0x00}));
    bridge.answer(init.mid(4, 4), bytes({0xA0}));
    for (int step : {8, 13, 18})
        bridge.answer(init.mid(step, 5), bytes({0x01}));
    board.answerLines([](const QByteArray& line) -> QByteArray {
        return line.startsWith("\xFF/8") ? "/0 PA Switch version-2001\r\n" : "";
    });

    QProcess vaxo;
    vaxo.setProcessChannelMode(QProcess::SeparateChannels);
    vaxo.start(QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath("vaxo"), {});
    ASSERT_TRUE(vaxo.waitForStarted(10000));
    QString err;
    vaxo.setReadChannel(QProcess::StandardError);
    while (!err.contains("Do you want to associate") && vaxo.waitForReadyRead(20000))
        err += QString::fromLocal8Bit(vaxo.readAllStandardError());
    EXPECT_TRUE(err.contains("Do you want to associate")) << err.toStdString();

    EXPECT_TRUE(err.contains("LDInc not found (COM3)")) << err.toStdString();
    EXPECT_FALSE(err.contains("BNO055")) << err.toStdString();
    EXPECT_FALSE(err.contains("I2C/SPI")) << err.toStdString();
    EXPECT_EQ(bridge.received().toHex(' '), init.toHex(' ')) << "the sensor's port is not searched";
    // The first board answers on COM5; the second is looked for elsewhere, not on the held port.
    EXPECT_EQ(board.received(), QByteArray("\xFF/8V\r\xFF/8W\r"));

    vaxo.terminate();
    EXPECT_TRUE(vaxo.waitForFinished(30000));
    QFile::remove(Profile::path());
}

} // namespace
