// The command-line report of a pulse-echo scan as a user runs it: "vaxo /r scan.scn report.rtf" (and
// split, "/s /r") writes a report that the office suite turns into a PDF whose first page shows the
// C-scan's colours, and the program ends with 0.
#include "PeakFixture.h"
#include "pulseecho/CscanImage.h"

#include "shell/CVAXODoc.h"

#include "outside/corvat/CUTContext.h"
#include "platform/ColorRef.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Takes one scan through separate processes: the program, found in the folder named by
// VAXO_BIN_DIR, writes the RTF, soffice makes it a PDF and pdftoppm makes page one a PNG.
// writeScan also hands back the colour the scan should have, and share measures how much of the
// PNG is close to it. The fixture's parameter chooses between the plain and the split command
// line.
QString program() {
    return QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath(QStringLiteral("vaxo"));
}

// A 40 x 30 corrosion map at one depth: the whole C-scan in that depth's colour. Answers the colour.
bool writeScan(const QString& path, COLORREF* colour) {
    CVAXODoc doc;
    CUTContext& context = *doc.GetUTContext();
    context.SetupDefaults(UT_CORR_ENC);
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 40.0f;
    g.m_YEnd = 30.0f;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (!g.Add(placedPeak(1, float(x), float(y), 6.0f)))
                return false;
    RGBQUAD table[256] = {};
    cscan::buildColourTable(table, *context.GetDepthColourTable(), *context.GetAmpColourTable(),
                            *context.GetTypeColourTable());
    // The colour is looked up in the tables the document itself carries, so a change of the
    // default palette does not break the test. RGBQUAD stores blue first, hence the members by
    // name.
    const RGBQUAD& q = table[cscan::calcPaletteIndex(6.0f, *context.GetDepthColourTable())];
    *colour = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    return doc.SaveFile(path);
}

// True means that the process started within 10 seconds, finished in time and did not crash; a
// non-zero exit code still counts as true, so callers that care must ask for it. On a failed start
// or a timeout the out parameters keep their old values, and QProcess's destructor kills a process
// still running.
bool run(const QString& exe, const QStringList& args, const QString& dir, int timeoutMs,
         int* exitCode = nullptr, QString* err = nullptr) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(exe, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(timeoutMs))
        return false;
    if (exitCode)
        *exitCode = p.exitCode();
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit;
}

// The first page of the report as the office suite prints it.
QImage firstPage(const QString& rtf, const QString& dir) {
    int code = -1;
    QString err;
    // A private user profile in the temporary folder keeps the conversion away from a running
    // office instance, which would otherwise take over the command. The option expects a file URL,
    // not a plain path.
    const QString profile = QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("office"))).toString();
    if (!run(QStringLiteral("soffice"),
             {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir, rtf},
             dir, 240000, &code, &err) ||
        code != 0) {
        ADD_FAILURE() << "the office suite (libreoffice-writer-nogui) converts the report: "
                      << err.toStdString();
        return {};
    }
    // soffice names its output after the input's base name: report.rtf becomes report.pdf.
    const QString pdf = QDir(dir).filePath(QFileInfo(rtf).completeBaseName() + QStringLiteral(".pdf"));
    const QString stem = QDir(dir).filePath(QStringLiteral("page"));
    if (!run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), QStringLiteral("-f"),
              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, stem},
             dir, 60000)) {
        ADD_FAILURE() << "pdftoppm (poppler-utils) renders the PDF";
        return {};
    }
    // pdftoppm appends a page number whose digits depend on the length of the document, such as
    // page-1 or page-01, so the picture is found by pattern.
    const QStringList pages = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    return pages.isEmpty() ? QImage() : QImage(QDir(dir).filePath(pages.first()));
}

// A pixel counts when each channel is less than 24 away from the colour, which absorbs small
// shifts from scaling and conversion: for a red of 200, 177 to 223 match.
double share(const QImage& page, COLORREF colour) {
    qint64 hits = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::abs(c.red() - GetRValue(colour)) < 24 && std::abs(c.green() - GetGValue(colour)) < 24 &&
                std::abs(c.blue() - GetBValue(colour)) < 24)
                ++hits;
        }
    // A null page has no pixels and would otherwise divide zero by zero.
    return page.isNull() ? 0.0 : double(hits) / double(qint64(page.width()) * page.height());
}

class PulseEchoReportRoad : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "pe_report_road";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object at a time; the static is built in the first SetUp and
        // serves both parameter values.
        static QCoreApplication app(argc, argv);
        ASSERT_TRUE(dir.isValid());
        QFile::remove(Profile::path());
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
    }
    void TearDown() override { QFile::remove(Profile::path()); }
    QTemporaryDir dir;
};

TEST_P(PulseEchoReportRoad, AReportRunWritesTheScanIntoAReportAWordProcessorOpens) {
    const bool split = GetParam();
    COLORREF colour = 0;
    const QString scan = dir.filePath(QStringLiteral("plate.scn"));
    ASSERT_TRUE(writeScan(scan, &colour));
    const QString rtf = dir.filePath(QStringLiteral("report.rtf"));
    QStringList args = {QStringLiteral("/r"), scan, rtf};
    if (split)
        args.prepend(QStringLiteral("/s"));
    int code = -1;
    QString err;
    ASSERT_TRUE(run(program(), args, dir.path(), 60000, &code, &err)) << err.toStdString();
    EXPECT_EQ(code, 0) << err.toStdString();
    QFile report(rtf);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << err.toStdString();
    // Each report page embeds one PNG picture, so counting this control word counts pages.
    EXPECT_EQ(report.readAll().count("\\pngblip"), 1) << "a scan that fits one view is one page";

    const QImage page = firstPage(rtf, dir.path());
    ASSERT_FALSE(page.isNull());
    // Margins and text take their share of the page, so a twentieth of its pixels is enough.
    EXPECT_GT(share(page, colour), 0.05) << "the picture area holds the scan's colour";
}

INSTANTIATE_TEST_SUITE_P(SplitOrNot, PulseEchoReportRoad, ::testing::Bool());

} // namespace
