/*
 * Builds what the scan-plan tests feed to the filter: files in a temporary folder, the output of
 * helper scripts, and a TOFD context with known values. A test first calls makeSetup, whose
 * channels carry TOFD records without samples, and then giveScan when it needs a scan. The filter
 * turns that context into a file, which rowsOf or read brings back as rows or as raw bytes. Most
 * failed checks in these helpers are recorded in the running test without stopping it.
 */
#include "ScanPlanFixture.h"

#include "parsova/CTextFile.h"

#include <QFile>
#include <QProcess>

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the global
// namespace beside QString. A failed comparison then shows the text itself.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace scanplantest {

QByteArray runScript(const char* script, const QStringList& args) {
    const QString folder = QString::fromUtf8(SCANPLAN_SCRIPTS);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 QStringList{folder + QLatin1Char('/') + QString::fromLatin1(script)} + args);
    // Waits up to 60 seconds; the wait also fails when python3 could not be started.
    EXPECT_TRUE(python.waitForFinished(60000)) << script;
    EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

CUTContext makeSetup() {
    CUTContext context;
    context.SetupDefaults(UT_TOFD_MULTI);
    // The default set-up may bring more channels than the table below describes, so the last one
    // is removed until two are left.
    while (context.GetNumChannels() > 2)
        context.RemoveChannel(context.GetChannelID(context.GetNumChannels() - 1));
    context.SetSystemPrf(800);
    context.SetSystemVoltage(180);
    const struct {
        int units;
        float start, width, delay, gain, txX, rxX;
    } channels[] = {{GATE_MM, 12.5f, 40.0f, 2.5f, 32.5f, -45.0f, 45.0f},
                    {GATE_US, 5.0f, 20.0f, 1.0f, 20.0f, -30.0f, 30.0f}};
    for (int c = 0; c < 2; ++c) {
        UTFn7* ch = context.GetChannel(context.GetChannelID(c));
        const auto& v = channels[c];
        ch->SetUnits(v.units);
        ch->SetGain(v.gain);
        ch->SetPulseWidth(short(100 + 50 * c));
        ch->SetDigFreq(100.0f / float(c + 1));
        ch->SetAverages(short(4 * (c + 1)));
        ch->SetVelocity(c ? 3240.0f : 5920.0f);
        ch->SetHighPass(1.0f);
        ch->SetLowPass(10.0f);
        // Channel 1 gets type 0 and channel 2 type 1, yet both get a frequency: the row written
        // for channel 1 must still read 0.
        ch->SetRectifyType(c);
        ch->SetRectFreq(7.5f);
        ch->GetTxProbeInfo()->SetID(3 + 2 * c);
        ch->GetRxProbeInfo()->SetID(4 + 2 * c);
        ch->GetTxProbeInfo()->SetOffsetX(v.txX);
        ch->GetRxProbeInfo()->SetOffsetX(v.rxX);
        ch->GetTxProbeInfo()->SetOffsetY(1.0f);
        ch->GetRxProbeInfo()->SetOffsetY(2.0f);
        ch->GetTxProbeInfo()->SetAngle(60.0f + 10.0f * float(c));
        ch->GetRxProbeInfo()->SetAngle(60.0f + 10.0f * float(c));
        ch->GetTxProbeInfo()->SetType(2);
        ch->GetRxProbeInfo()->SetType(2 + c);
        ch->GetTxProbeInfo()->SetShoeDelay(v.delay);
        ch->GetRxProbeInfo()->SetShoeDelay(v.delay);
        CUTGate* gate = ch->AddGate(1);
        gate->SetGateStart(v.start);
        gate->SetGateWidth(v.width);
        gate->SetThreshold(short(20 + 15 * c));
        gate->SetDisplayMode(1 + c);
        ch->CreateTofdInfo();
    }
    UTFn15* manip = context.GetManip();
    manip->SetNumAxes(2);
    UTFn6* scan = manip->GetAxis(0);
    scan->SetName(QStringLiteral("Scan"));
    scan->SetAxisUnits(AXIS_MM);
    scan->SetEncoder(1);
    scan->SetCalibEncoderCounts(1000);
    scan->SetCalibDistance(2500.0f);
    scan->SetDifferentialInputs(TRUE);
    scan->SetDirection(-1);
    scan->SetDriveType(DRIVE_ENCODER);
    UTFn6* index = manip->GetAxis(1);
    index->SetName(QStringLiteral("Index"));
    index->SetAxisUnits(AXIS_DEGREES);
    index->SetEncoder(2);
    index->SetCalibEncoderCounts(3600);
    index->SetCalibDistance(360.0f);
    index->ReverseEncoderWires(TRUE);
    index->SetDriveType(DRIVE_MOTOR);
    UTFn11* info = context.GetScanInfo();
    // Start, end, step and manipulator axis number of each scan axis.
    const float axes[2][4] = {{0.0f, 300.0f, 1.0f, 0.0f}, {0.0f, 90.0f, 5.0f, 1.0f}};
    for (int a = 0; a < 2; ++a) {
        CUTScanAxis* axis = info->GetAxis(a);
        axis->Define(TRUE);
        axis->SetStart(axes[a][0]);
        axis->SetEnd(axes[a][1]);
        axis->SetStepSize(axes[a][2]);
        axis->SetAxisNumber(int(axes[a][3]));
    }
    context.GetGeometry()->SetThickness(12.7f);
    UTFn16* report = context.GetReport();
    report->SetText(5, QStringLiteral("Acme, Ltd"));
    report->SetText(3, QStringLiteral("2026-12-19"));
    report->SetText(6, QString::fromUtf8("Cap ground, 20 \xc2\xb5m"));
    return context;
}

// Samples lie A-scan after A-scan, so with 5 samples each, sample (1, 2) is at index 7. A failed
// allocation ends this helper only, not the calling test.
void giveScan(CUTContext& context, int id, int ascans, int samples, int8_t (*pattern)(int i, int j)) {
    CUTTofd* tofd = context.GetChannel(id)->CreateTofdInfo();
    ASSERT_TRUE(tofd->AllocSamples(ascans, samples));
    for (int i = 0; i < ascans; ++i)
        for (int j = 0; j < samples; ++j)
            tofd->m_pData[qsizetype(i) * samples + j] = pattern(i, j);
}

// Neighbours differ in both directions, so swapped or shifted indices show: (0, 0) is -128, (0, 1)
// is -117 and (1, 0) is -91.
int8_t patternSample(int i, int j) {
    return int8_t((i * 37 + j * 11) % 256 - 128);
}

// The file is closed, and so flushed, when f goes out of scope, before the caller can use the
// returned path.
QByteArray ScanPlanTest::write(const char* name, const QByteArray& bytes) const {
    QFile f(QString::fromUtf8(path(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path(name);
}

QByteArray ScanPlanTest::read(const QByteArray& file) const {
    QFile f(QString::fromUtf8(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QStringList ScanPlanTest::rowsOf(const QByteArray& file) const {
    CTextFile text;
    EXPECT_TRUE(text.Load(file.constData()));
    return QStringList(text);
}

} // namespace scanplantest
