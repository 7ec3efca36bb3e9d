// The command-line report of a line scan as processes: "vaxo /r line.scn report.rtf" writes one page
// and exits 0 (1 when the page cannot be written), "/s /r" pages through the strip and ends after its last
// page with exit 0, and the RTF opens in the office suite as a page showing the strip's colours.
#include "linescan/CLineDoc.h"
#include "linescan/tests/LineTestSetup.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The program's directory comes from the environment, so VAXO_BIN_DIR must be set for the test to
// find it.
QString program() {
    return QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath(QStringLiteral("vaxo"));
}

// A 300-position line scan: peaks and echodynamic hits, an RF waveform.
bool writeLineScan(const QString& path) {
    // Fills the document in the order its parts depend on each other: gates and axis, then the
    // channel tables, then the hit store and the waveform. Any failure gives false, which stops
    // the fixture's set-up.
    CLineDoc scan;
    CUTContext& c = *scan.GetUTContext();
    c.SetupDefaults(UT_LINE_SCAN);
    microsecondGate(*c.GetChannel(1), 0.0f, 40.0f, 2);
    microsecondGate(*c.GetChannel(2), 0.0f, 40.0f, 3);
    for (int id = 3; id <= 4; ++id)
        c.GetChannel(id)->GetRxProbeInfo()->SetOffsetY(0.0f);
    fastAxis(c, 0.0f, 300.0f, 1.0f);
    scan.UpdateChannelTables();
    UTFn4& store = *scan.GetPeaks();
    store.m_YStart = 0.0f;
    store.m_YEnd = 300.0f;
    store.m_YStep = 1.0f;
    // The store is sized to 300 rows before the loop, which uses Get(r) without a null check.
    store.SetInitSize(300);
    for (int r = 0; r < 300; ++r)
        for (int ch : {1, 2}) {
            UTFn2 h{};
            h.m_ChannelID = int8_t(ch);
            h.m_Flags = PEAK_HIT;
            // Amplitudes run from 30 to 99 and times from 5 to 34, so the hits vary from row to
            // row and stay inside the 0 to 40 gates.
            h.m_Amplitude = uint8_t(30 + r % 70);
            h.m_Time = uint16_t(5 + r % 30);
            h.m_ScanY = float(r);
            // Only hits that the document's own transform accepts are inserted.
            if (scan.TransformHit(&h, FALSE))
                store.Get(r)->Insert(h);
        }
    CUTTofd* t = c.GetChannel(3)->GetTofdInfo();
    if (!t || !t->AllocSamples(300, 32))
        return false;
    // The sine runs on across row ends, so neighbouring A-scans differ in phase; its peak of 100
    // fits a signed byte.
    for (int i = 0; i < 300 * 32; ++i)
        t->m_pData[i] = int8_t(100 * std::sin(i * 0.3));
    return scan.SaveFile(path) != FALSE;
}

// Each test gets its own temporary directory with a freshly written scan, and the reports are
// written there too. The directory goes away with the fixture.
class LineReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        ASSERT_TRUE(writeLineScan(dir.filePath("line.scn")));
    }
    int report(const QStringList& args) {
        QProcess p;
        // The child inherits the environment plus two settings; the offscreen platform lets it run
        // without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VAXO_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program(), args);
        // A run that does not finish within 60 seconds gives -1, which differs from the expected
        // exit codes 0 and 1.
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitCode();
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        // A missing report reads as empty, so the content checks fail without a separate test for
        // the file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LineReport, OnePageAndASplitReportFromTheCommandLine) {
    // QApplication keeps references to argc and argv for its whole life, so all of them are
    // static.
    static int argc = 1;
    static char name[] = "line_report";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    ASSERT_EQ(report({"/r", dir.filePath("line.scn"), dir.filePath("report.rtf")}), 0);
    const QByteArray one = read("report.rtf");
    ASSERT_TRUE(one.startsWith("{\\rtf"));
    // In RTF, pngblip marks an embedded PNG picture, so one occurrence means one strip image.
    EXPECT_EQ(one.count("pngblip"), 1);

    ASSERT_EQ(report({"/s", "/r", dir.filePath("line.scn"), dir.filePath("split.rtf")}), 0)
        << "the split ends after its last page without failing";
    EXPECT_GE(read("split.rtf").count("pngblip"), 1);
    // The "missing" directory is not created anywhere, so the report cannot be opened for writing.
    EXPECT_EQ(report({"/r", dir.filePath("line.scn"), dir.filePath("missing/report.rtf")}), 1)
        << "a report that cannot be written fails the run";

    QProcess office;
    // A user profile inside the temporary directory keeps this run apart from an office session
    // that is already open. The output takes the input's base name, report.pdf.
    office.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("lo")).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), dir.path(), dir.filePath("report.rtf")});
    ASSERT_TRUE(office.waitForFinished(240000)) << "the office suite must be installed";
    ASSERT_EQ(office.exitCode(), 0);
    QProcess toImage;
    // With -singlefile the picture is called page.png, without a page number, and 30 dots per inch
    // keeps the pixel loop short.
    toImage.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), dir.filePath("report.pdf"), dir.filePath("page")});
    ASSERT_TRUE(toImage.waitForFinished(60000));
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // Counts pixels whose channels differ by more than 40. Black, white and grey have equal
    // channels, so text and paper do not count.
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            coloured += (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) ? 1 : 0;
        }
    EXPECT_GT(coloured, 100) << "the strip's colours are on the page";
}
