// A report of two pages as a word processor shows it: converted to PDF by the office suite, each
// page holds its picture.
#include "CMetaFileDC.h"
#include "CPrintHeader.h"
#include "CRTFHelper.h"

#include "DocuvoTestApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Adds one picture page to the report at path and gives false at the first step that fails. Each
// call uses a fresh writer, so two pages meet only in the file.
bool writePage(const QString& path, QColor colour) {
    CRTFHelper writer;
    CPrintHeader header;
    CSize size;
    // Report is handed size before InitDC and the fill use it, so this step has to come first.
    if (!writer.CreateWMF() || !header.Report(&writer, path, &size, 0))
        return false;
    CMetaFileDC dc;
    if (!writer.InitDC(&dc, size))
        return false;
    // Only the upper half is coloured, which is why the test asks for a modest share of the page
    // and not for nearly all of it.
    dc.Painter()->fillRect(QRect(0, 0, int(size.cx), int(size.cy) / 2), colour);
    return writer.InsertScanSaveAndClose(&dc, path, 1, &header);
}

// The share of a page image's pixels near colour.
double share(const QImage& page, QColor colour) {
    qint64 hits = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // With a tolerance of 40, a channel of 200 accepts 161 to 239. White paper never
            // counts as red or blue here, because its other channels are 255 and not near 0.
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    // An image that failed to load has no pixels; dividing by at least 1 makes its share 0.
    return double(hits) / double(std::max<qint64>(1, qint64(page.width()) * page.height()));
}

TEST(RtfInOffice, EachPageShowsItsPicture) {
    qtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rtf = dir.filePath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(writePage(rtf, QColor(200, 0, 0)));
    // The same path again must add a page and not replace the first; the count of two images below
    // depends on it.
    ASSERT_TRUE(writePage(rtf, QColor(0, 0, 200)));

    QProcess office;
    office.setWorkingDirectory(dir.path());
    // A profile inside the temporary folder keeps the conversion apart from the user's settings
    // and from an office instance already running.
    office.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath("lo")).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), dir.path(), rtf});
    // The wait also fails when the program could not be started, hence the hint about installing
    // it.
    ASSERT_TRUE(office.waitForFinished(240000))
        << "the office suite (libreoffice-writer-nogui) must be installed";
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess toImages;
    // A resolution of 30 dpi is enough to measure colour shares and keeps the pixel loop short.
    toImages.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"),
                                                QStringLiteral("-png"), pdf, dir.filePath("page")});
    ASSERT_TRUE(toImages.waitForFinished(60000));
    // Sorting by name puts the first page's image first, which the checks by index rely on.
    const QStringList pages =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 2);
    const QImage one(dir.filePath(pages[0])), two(dir.filePath(pages[1]));
    EXPECT_GT(share(one, QColor(200, 0, 0)), 0.1);
    // The second page's colour must be practically absent here, so pictures that are swapped or
    // land on one page are caught.
    EXPECT_LT(share(one, QColor(0, 0, 200)), 0.01);
    EXPECT_GT(share(two, QColor(0, 0, 200)), 0.1);
}

} // namespace
