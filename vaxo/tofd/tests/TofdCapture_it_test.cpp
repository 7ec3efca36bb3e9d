// The capture road end to end, with real processes: the pod simulator, and the main program in
// hardware mode with its capture link on. A "CAPTURE" datagram makes the program open the capture
// set-up, scan it from the simulator, save the scan and its CSV and answer "Completed"; the saved
// scan then holds the set-up's A-scans of the simulator's signal, and the CSV the same samples.
#include "testsupport/QtTestSupport.h"

#include "shell/CVAXODoc.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The simulator launcher of the pod plug-in's tests, compiled into this test.

namespace {

QApplication* const app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// The capture set-up: the data model's TOFD default (channel 1 in us, its gate 1 a TOFD gate) with
// channel 1 digitised at 25 MHz and gate 1 over 0 ... 30 us, so that the simulator's lateral wave
// (0 us), flaw echo (15 us) and first back wall (25 us) all fall inside. The filters are values both
// the simulator and the data model list, so rounding to either keeps them near. Scan axis 0 runs from
// the simulated axis's rest position 0 to 12 mm in 0.5 mm steps on a simulated drive: every record
// takes the next A-scan and no position check holds up the unattended start.
constexpr float kDigFreqMHz = 25.0f;
constexpr float kGateWidthUs = 30.0f;
constexpr float kScanEndMm = 12.0f;
constexpr float kScanStepMm = 0.5f;
constexpr int kAscans = 24;   // (12 - 0) / 0.5
constexpr int kSamples = 750; // 30 us x 25 MHz

CUTContext captureSetup() {
    CUTContext ctx;
    ctx.SetupDefaults(UT_TOFD);
    UTFn7* ch = ctx.GetChannel(1);
    ch->SetDigFreq(kDigFreqMHz);
    ch->SetGain(40.0f); // twice the simulator's unit gain: echoes stand well above its noise
    ch->SetLowPass(20.0f);
    ch->SetHighPass(1.0f);
    CUTGate* gate = ch->GetGate(1);
    gate->SetGateStart(0.0f);
    gate->SetGateWidth(kGateWidthUs);
    ctx.GetManip()->GetAxis(0)->SetDriveType(DRIVE_SIMULATE);
    CUTScanAxis* fast = ctx.GetScanInfo()->GetAxis(0);
    fast->SetStart(0.0f);
    fast->SetEnd(kScanEndMm);
    fast->SetStepSize(kScanStepMm);
    return ctx;
}

// Where the simulator puts its echoes (us from the trigger, half-widths in us) and the least peak
// each must reach in every A-scan: its pulses are 100 (lateral wave), 32 (flaw) and 70 (back wall)
// before the gain of 2 and the filters' shaping (at least 0.5 here); its noise stays within 3.
struct Echo {
    const char* name;
    float centreUs;
    float halfUs;
};
constexpr Echo kEchoes[] = {{"lateral wave", 0.0f, 0.5f}, {"flaw", 15.0f, 0.25f}, {"back wall", 25.0f, 0.5f}};
constexpr int kLeastEchoPeak = 20;
// Between the echoes only the noise: the runs 1 ... 14 us and 16 ... 24 us.
constexpr float kQuietUs[][2] = {{1.0f, 14.0f}, {16.0f, 24.0f}};
constexpr int kMostNoise = 6;

int rowAt(float us) {
    return std::clamp(int(us * kDigFreqMHz), 0, kSamples - 1);
}

// The largest |sample| of one A-scan over the rows of first ... last us.
int peakOver(const int8_t* ascan, float firstUs, float lastUs) {
    int peak = 0;
    for (int j = rowAt(firstUs); j <= rowAt(lastUs); ++j)
        peak = std::max(peak, std::abs(int(ascan[j])));
    return peak;
}

// Whether a UDP socket is bound to 127.0.0.1:port, read from the kernel's socket table so that the
// check never holds the port itself.
bool loopbackUdpPortBound(quint16 port) {
    char local[16];
    std::snprintf(local, sizeof local, "%08X:%04X", unsigned(htonl(INADDR_LOOPBACK)), unsigned(port));
    std::ifstream table("/proc/net/udp");
    std::string line;
    while (std::getline(table, line)) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && line.compare(colon + 2, std::strlen(local), local) == 0)
            return true;
    }
    return false;
}

quint16 freeUdpPort() {
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, 0) ? probe.localPort() : 0;
}

// The CSV's rows, each split at its commas (a comma closing the row adds no value).
std::vector<std::vector<std::string>> readCsv(const QString& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(QFile::encodeName(path).constData());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> values;
        size_t from = 0;
        for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            values.push_back(line.substr(from, comma - from));
        if (from < line.size())
            values.push_back(line.substr(from));
        rows.push_back(std::move(values));
    }
    return rows;
}

class TofdCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setFile = dir.filePath(QStringLiteral("capture.set"));
        scanFile = dir.filePath(QStringLiteral("captured.scn"));
        csvFile = dir.filePath(QStringLiteral("captured.csv"));
        profile = dir.filePath(QStringLiteral("Vaxo.ini"));
    }
    void TearDown() override {
        if (vaxo.state() != QProcess::NotRunning) {
            vaxo.terminate();
            if (!vaxo.waitForFinished(30000)) {
                ADD_FAILURE() << "the main program did not end when asked";
                vaxo.kill();
                vaxo.waitForFinished(5000);
            }
        }
        sim.kill();
    }

    // The main program's profile: hardware mode on the simulator and the simulated motor, the
    // capture link on linkPort answering only the loop-back peer.
    void writeProfile(quint16 linkPort) {
        Profile p(profile);
        p.setString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("POD"));
        p.setString(QStringLiteral("Hardware"), QStringLiteral("Motor"), QStringLiteral("SIMMOTOR"));
        p.setString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        p.setInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        p.setInt(QStringLiteral("Settings"), QStringLiteral("RegisterFileTypes"), 0);
        const QString k9 = QStringLiteral("K9ZT");
        p.setInt(k9, QStringLiteral("Enable"), 1);
        p.setInt(k9, QStringLiteral("Port"), linkPort);
        p.setString(k9, QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
        p.setString(k9, QStringLiteral("SetFile"), setFile);
        p.setString(k9, QStringLiteral("ScanFile"), scanFile);
        p.setInt(k9, QStringLiteral("CSV"), 1);
    }

    void startVaxo() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VAXO_PROFILE"), profile);
        env.insert(QStringLiteral("VAXO_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        vaxo.setProcessEnvironment(env);
        vaxo.setProcessChannelMode(QProcess::ForwardedChannels);
        // A test that dies must not leave the program behind.
        vaxo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        vaxo.start(QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath(QStringLiteral("vaxo")), {});
    }

    QTemporaryDir dir;
    QString setFile, scanFile, csvFile, profile;
    SimokapoProcess sim;
    QProcess vaxo;
};

TEST_F(TofdCaptureTest, ACaptureRequestScansFromThePodAndSavesTheScanAndItsCsv) {
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(captureSetup().Save(setFile));
    const quint16 linkPort = freeUdpPort();
    ASSERT_NE(linkPort, 0);
    writeProfile(linkPort);

    startVaxo();
    ASSERT_TRUE(vaxo.waitForStarted(10000)) << vaxo.errorString().toStdString();
    const auto running = [this] { return vaxo.state() == QProcess::Running; };
    ASSERT_TRUE(waitUntil([&] { return !running() || loopbackUdpPortBound(linkPort); }, 60000))
        << "the capture link never opened";
    ASSERT_TRUE(running()) << "the main program ended at start, code " << vaxo.exitCode();

    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    QStringList received;
    QObject::connect(&peer, &QUdpSocket::readyRead, [&] {
        while (peer.hasPendingDatagrams())
            received << QString::fromLatin1(peer.receiveDatagram().data());
    });
    ASSERT_EQ(peer.writeDatagram(QByteArrayLiteral("CAPTURE"), QHostAddress::LocalHost, linkPort), 7);
    ASSERT_TRUE(waitUntil([&] { return !running() || !received.isEmpty(); }, 90000))
        << "no reply to the capture request";
    ASSERT_TRUE(running()) << "the main program ended during the capture, code " << vaxo.exitCode();
    EXPECT_EQ(received, QStringList{QStringLiteral("Completed")});

    // The saved scan: channel 1's record holds the M A-scans of N samples the set-up asked for.
    CVAXODoc saved;
    const char* error = saved.LoadFile(scanFile, TRUE, TRUE);
    ASSERT_EQ(error, nullptr) << error;
    const UTFn7* channel = saved.GetUTContext()->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    const CUTTofd* record = channel->GetTofdInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_NumAscans, kAscans);
    ASSERT_EQ(record->m_NumSamples, kSamples);
    ASSERT_NE(record->m_pData, nullptr);
    EXPECT_FLOAT_EQ(record->m_ScanStart, 0.0f);
    EXPECT_FLOAT_EQ(record->m_ScanStep, kScanStepMm);
    EXPECT_FLOAT_EQ(record->m_ScanEnd, kScanEndMm);
    EXPECT_FLOAT_EQ(record->m_DigFreq, kDigFreqMHz);

    // Every A-scan is the simulator's signal: its echoes where the model puts them, noise between.
    for (int a = 0; a < kAscans; ++a) {
        const int8_t* ascan = record->m_pData + a * kSamples;
        for (const Echo& e : kEchoes)
            EXPECT_GE(peakOver(ascan, e.centreUs - e.halfUs, e.centreUs + e.halfUs), kLeastEchoPeak)
                << e.name << " in A-scan " << a;
        for (const auto& q : kQuietUs)
            EXPECT_LE(peakOver(ascan, q[0], q[1]), kMostNoise) << q[0] << " ... " << q[1] << " us of A-scan " << a;
    }

    // The CSV beside it: one row per sample, one value per A-scan, the record's samples.
    ASSERT_TRUE(QFile::exists(csvFile));
    const auto rows = readCsv(csvFile);
    ASSERT_EQ(rows.size(), size_t(kSamples));
    for (int j = 0; j < kSamples; ++j) {
        ASSERT_EQ(rows[size_t(j)].size(), size_t(kAscans)) << "row " << j;
        for (int a = 0; a < kAscans; ++a) {
            const std::string& text = rows[size_t(j)][size_t(a)];
            char* end = nullptr;
            const long value = std::strtol(text.c_str(), &end, 10);
            ASSERT_TRUE(!text.empty() && *end == '\0') << "row " << j << ", column " << a << ": '" << text << "'";
            ASSERT_EQ(value, record->m_pData[a * kSamples + j]) << "row " << j << ", column " << a;
        }
    }
}

} // namespace
