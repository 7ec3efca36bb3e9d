// The command-line report of a TOFD scan as processes: "vaxo /r scan.scn report.rtf" writes one page and
// exits 0, a report that cannot be written exits 1, "/s /r" writes the B-scan in bands and ends after the
// last band with 0, and the RTF opens in the office suite as a page showing the B-scan.
#include "tofd/tests/TofdScanFixture.h"

#include "platform/Profile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString program() {
    return QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath(QStringLiteral("vaxo"));
}

class TofdReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(120, 200), dir.filePath("scan.scn")));
    }
    int report(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VAXO_NONINTERACTIVE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program(), args);
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitCode();
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TofdReport, OnePageAndASplitReportFromTheCommandLine) {
    static int argc = 1;
    static char name[] = "tofd_report";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    ASSERT_EQ(report({"/r", dir.filePath("scan.scn"), dir.filePath("report.rtf")}), 0);
    const QByteArray one = read("report.rtf");
    ASSERT_TRUE(one.startsWith("{\\rtf"));
    EXPECT_EQ(one.count("pngblip"), 1);

    ASSERT_EQ(report({"/s", "/r", dir.filePath("scan.scn"), dir.filePath("split.rtf")}), 0)
        << "the split ends after its last band without failing";
    EXPECT_GE(read("split.rtf").count("pngblip"), 1);
    EXPECT_EQ(report({"/r", dir.filePath("scan.scn"), dir.filePath("missing/report.rtf")}), 1)
        << "a report that cannot be written fails the run";
    EXPECT_EQ(report({"/s", "/r", dir.filePath("scan.scn"), dir.filePath("missing/split.rtf")}), 1)
        << "a split whose first band cannot be written fails the run";

    QProcess office;
    office.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("lo")).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), dir.path(), dir.filePath("report.rtf")});
    ASSERT_TRUE(office.waitForFinished(240000)) << "the office suite must be installed";
    ASSERT_EQ(office.exitCode(), 0);
    QProcess toImage;
    toImage.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), dir.filePath("report.pdf"), dir.filePath("page")});
    ASSERT_TRUE(toImage.waitForFinished(60000));
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The B-scan is drawn in grey levels: count the mid-grey pixels the picture puts on the page.
    int grey = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            grey += (c.red() > 40 && c.red() < 215 && std::abs(c.red() - c.blue()) < 30) ? 1 : 0;
        }
    EXPECT_GT(grey, 200) << "the B-scan is on the page";
}
