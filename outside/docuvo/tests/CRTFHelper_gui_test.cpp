// Report pages in an RTF file: header and picture, appending, starting anew, failures that leave
// the old report, and the print header's part of the page.
#include "CMetaFileDC.h"
#include "CPrintHeader.h"
#include "CRTFHelper.h"
#include "CReportHelper.h"

#include "outside/corvat/UTFn16.h"
#include "platform/MessageBox.h"

#include "DocuvoTestApp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const PrintHeaderField kFields[] = {
    {"< Blank >", 0, 0}, {"Report No.", 4, 30}, {"Client", 8, 5}, {nullptr, 0, 0}};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes one report page whose picture is a block of colour; answers the writer's result.
bool writePage(const QString& path, QRgb colour, CPrintHeader* header) {
    CRTFHelper writer;
    if (!writer.CreateWMF())
        return false;
    CSize size(0, 0);
    if (header && !header->Report(&writer, path, &size, 0))
        return false;
    CMetaFileDC dc;
    if (!writer.InitDC(&dc, size))
        return false;
    dc.Painter()->fillRect(QRect(10, 10, int(size.cx) - 20, int(size.cy) - 20), QColor(colour));
    const bool ok = writer.InsertScanSaveAndClose(&dc, path, 1, header);
    writer.RemoveWMF();
    return ok;
}

class RtfReport : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("report.rtf"));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(RtfReport, PagesAppendUntilTheReportIsStartedAnew) {
    CPrintHeader header(kFields);
    UTFn16 report;
    report.SetTextAt(4, QStringLiteral("R-17 {draft}"));
    report.SetTextAt(8, QStringLiteral("Müller & Sons"));
    header.FillCString(&report);
    EXPECT_EQ(header.GetText(1, 1), QStringLiteral("R-17 {draft}"));
    EXPECT_EQ(header.GetText(1, 3), QStringLiteral("Mülle")) << "cut to the field's length";

    ASSERT_TRUE(writePage(path, qRgb(255, 0, 0), &header));
    const QByteArray first = readAll(path);
    ASSERT_TRUE(first.startsWith("{\\rtf1"));
    EXPECT_TRUE(first.contains("{\\b Report:} R-17 \\{draft\\}\\cell"));
    EXPECT_TRUE(first.contains("M\\u252?lle\\cell"));
    EXPECT_EQ(first.count("\\pngblip"), 1);

    // Without a header: the page is the picture alone, appended behind the first on a new page.
    ASSERT_TRUE(writePage(path, qRgb(0, 0, 255), nullptr));
    const QByteArray second = readAll(path);
    EXPECT_EQ(second.count("\\pngblip"), 2);
    EXPECT_EQ(second.count("\\page"), 1);
    EXPECT_TRUE(second.startsWith(first.left(first.lastIndexOf('}'))));
    EXPECT_EQ(second.count("{\\b Report:}"), 1);

    // Marked to start anew: one page again.
    CReportHelper::SetOverwrite(path, true);
    ASSERT_TRUE(writePage(path, qRgb(0, 255, 0), nullptr));
    EXPECT_EQ(readAll(path).count("\\pngblip"), 1);
    EXPECT_FALSE(CReportHelper::TakeOverwrite(path)) << "the mark is used up";
}

TEST_F(RtfReport, AFailedWriteLeavesTheOldFile) {
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("plain text, no report\n");
    other.close();
    EXPECT_FALSE(writePage(path, qRgb(255, 0, 0), nullptr));
    EXPECT_EQ(readAll(path), QByteArray("plain text, no report\n"));

    EXPECT_FALSE(writePage(dir.filePath(QStringLiteral("missing/report.rtf")), qRgb(255, 0, 0), nullptr));

    // No picture file made, or no picture begun: nothing is written.
    CRTFHelper writer;
    CMetaFileDC dc;
    CSize size(100, 100);
    EXPECT_FALSE(writer.InitDC(&dc, size));
    EXPECT_FALSE(writer.InsertScanSaveAndClose(&dc, dir.filePath(QStringLiteral("b.rtf")), 1, nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.rtf"))));
}

TEST_F(RtfReport, AskingAboutAnExistingReport) {
    EXPECT_EQ(CPrintHeader::PromptAppendOverwrite(path), 1) << "a new file";
    EXPECT_TRUE(CReportHelper::TakeOverwrite(path));
    ASSERT_TRUE(writePage(path, qRgb(255, 0, 0), nullptr));

    struct Case {
        int answer;
        int result;
        bool overwrite;
    };
    for (const Case c : {Case{IDYES, 0, false}, Case{IDNO, 1, true}, Case{IDCANCEL, 2, false}}) {
        clearMessageBoxCalls();
        setMessageBoxResponder([&](const MessageBoxCall&) { return c.answer; });
        EXPECT_EQ(CPrintHeader::PromptAppendOverwrite(path.toLocal8Bit().constData()), c.result);
        setMessageBoxResponder({});
        ASSERT_EQ(messageBoxCalls().size(), 1u);
        EXPECT_TRUE(messageBoxCalls()[0].text.contains(path));
        EXPECT_EQ(CReportHelper::TakeOverwrite(path), c.overwrite) << c.answer;
    }
}

TEST_F(RtfReport, HeaderTakesItsRowsOffThePageInEitherDirection) {
    CPrintHeader header(kFields);
    const int height = CPrintHeader::kRows * CPrintHeader::kRowHeight + CPrintHeader::kHeaderGap;
    // Printing: y upwards, the page from 0 down to -1000.
    CRect up(0, 0, 800, -1000);
    header.Print(nullptr, nullptr, &up);
    EXPECT_EQ(up.left, header.MarginInInch100(0));
    EXPECT_EQ(up.top, -header.MarginInInch100(1) - height);
    EXPECT_EQ(up.right, 800 + header.MarginInInch100(2));
    EXPECT_EQ(up.bottom, -1000 + header.MarginInInch100(3));
    // A picture: y downwards.
    CRect down(0, 0, 800, 1000);
    header.Print(nullptr, nullptr, &down);
    EXPECT_EQ(down.top, header.MarginInInch100(1) + height);
    EXPECT_EQ(down.bottom, 1000 - header.MarginInInch100(3));

    // The plot stays inside what the header left.
    CRect inside(down.left, down.top, down.right - 10, down.bottom);
    EXPECT_EQ(header.ScalePlotRect(&inside), 0);
    CRect outside(down.left - 50, 0, down.right + 50, down.bottom);
    EXPECT_NE(header.ScalePlotRect(&outside), 0);
    EXPECT_EQ(outside, down);

    // The report page's picture area is the page inside the margins, less the header's rows.
    CRTFHelper writer;
    CSize plain = writer.PictureArea();
    CSize size;
    ASSERT_TRUE(header.Report(&writer, QStringLiteral("x.rtf"), &size, 0));
    EXPECT_LT(size.cy, plain.cy - CPrintHeader::kRows * CRTFHelper::kHeaderRow + 1);
    EXPECT_GT(size.cx, 500);
}

} // namespace
