// Printing and copying the settings listing.
#include "CPrintHeader.h"
#include "setora/framework/CCfgDocPrint.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// At namespace scope because QGuiApplication keeps references to these for its whole life.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

class SettingsPrint : public ::testing::Test {
protected:
    // Fonts and text measurement need a QGuiApplication. Only one may exist in a process, so an
    // instance created elsewhere is reused.
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

// Without a path the " for ..." part is left out entirely, and an empty listing still yields the
// heading with its line end.
TEST_F(SettingsPrint, HeadingNamesThePathOnlyWhenThereIsOne) {
    EXPECT_EQ(CCfgDocPrint::BuildText(QString(), QStringLiteral("a = 1\n")),
              QStringLiteral("INSPECTION SETTINGS\na = 1\n"));
    EXPECT_EQ(CCfgDocPrint::BuildText(QStringLiteral("/data/x.set"), QString()),
              QStringLiteral("INSPECTION SETTINGS for /data/x.set\n"));
}

TEST_F(SettingsPrint, MarginsMoveThePageEdges) {
    CPrintHeader header;
    header.SetMargin(0, 10);
    header.SetMargin(1, 20);
    header.SetMargin(2, -30);
    header.SetMargin(3, 40);
    // The edges are left, top, right, bottom with y upwards. Left, right and bottom margins are
    // added and the top one is subtracted: 2000 - 20 = 1980 and 1500 + (-30) = 1470. A right
    // margin must therefore be negative to move inwards.
    const auto r = CCfgDocPrint::TargetRect({0, 2000, 1500, 0}, header);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 1980);
    EXPECT_EQ(r.right, 1470);
    EXPECT_EQ(r.bottom, 40);
}

// The rows of ink in an image: the first and the last row that is not white.
std::pair<int, int> inkRows(const QImage& img) {
    // Both stay -1 for a blank image, which is why the caller checks first before using the rows.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = y;
                // Overwritten on every row with ink, so it ends as the lowest one. A single pixel
                // settles a row, hence the break.
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// Gives n + 1 lines, since the heading comes first.
QString numberedLines(int n) {
    QString text = QStringLiteral("INSPECTION SETTINGS\n");
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("  Line %1\n").arg(i);
    return text;
}

TEST_F(SettingsPrint, ListingIsCutIntoPagesInReadingOrderWithNothingLost) {
    // An A4 page less margins in 0.1 mm, y upwards, and one too small for a line.
    const CCfgDocPrint::PageRect a4{0, 0, 1900, -2770};
    struct Case {
        int lines;
        bool severalPages;
    } cases[] = {{5, false}, {40, false}, {400, true}, {3000, true}};
    for (const Case& c : cases) {
        const QString text = numberedLines(c.lines);
        const QList<QStringList> pages = CCfgDocPrint::Paginate(a4, text);
        ASSERT_FALSE(pages.isEmpty()) << c.lines;
        EXPECT_EQ(pages.size() > 1, c.severalPages) << c.lines;
        QStringList joined;
        for (const QStringList& p : pages) {
            EXPECT_FALSE(p.isEmpty());
            EXPECT_LE(p.size(), pages.first().size()) << "no page holds more than the first";
            joined += p;
        }
        // Pages hold lines without their line ends, so these are put back before comparing.
        // Equality with the input rules out lost, repeated, reordered or wrapped lines in one
        // check.
        EXPECT_EQ(joined.join(QLatin1Char('\n')) + QLatin1Char('\n'), text) << c.lines;
    }
    // A page too small for a single line gives an empty list instead of looping or returning empty
    // pages.
    EXPECT_TRUE(CCfgDocPrint::Paginate({0, 0, 1, -1}, numberedLines(3)).isEmpty());
}

TEST_F(SettingsPrint, LinesWiderThanThePageAreWrappedIndented) {
    const CCfgDocPrint::PageRect narrow{0, 0, 400, -2000};
    // 210 characters in all: a 10-character label part followed by 200 without a space, so the
    // line has to be broken inside a word.
    const QString wide = QStringLiteral("  Remarks ") + QString(200, QLatin1Char('x'));
    const QList<QStringList> pages = CCfgDocPrint::Paginate(narrow, wide + QLatin1Char('\n'));
    ASSERT_EQ(pages.size(), 1);
    ASSERT_GT(pages[0].size(), 2);
    QString rebuilt = pages[0][0];
    for (qsizetype i = 1; i < pages[0].size(); ++i) {
        EXPECT_TRUE(pages[0][i].startsWith(QStringLiteral("    x"))) << pages[0][i].toStdString();
        // The four-character indent counts towards the width, so a continuation may not be longer
        // than the first piece.
        EXPECT_LE(pages[0][i].size(), pages[0][0].size());
        // Dropping the indent and joining the pieces must give back the original line, so wrapping
        // neither loses nor adds a character.
        rebuilt += pages[0][i].mid(4);
    }
    EXPECT_EQ(rebuilt, wide);
}

TEST_F(SettingsPrint, PageIsDrawnUprightFromTheTopWhateverTheYDirection) {
    // The same page on a painter with y downwards and one with y upwards (the print mapping).
    const QStringList lines{QStringLiteral("INSPECTION SETTINGS"), QStringLiteral("Channel 1")};
    for (bool yUp : {false, true}) {
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter sits in its own block so that drawing has ended before the image is
            // examined.
            QPainter p(&img);
            // Flipping y maps page coordinates 0 to -400 onto image rows 0 to 400, so both runs
            // can be judged by the same row limits. Text that simply followed the flip would come
            // out upside down or off the image.
            if (yUp)
                p.scale(1, -1);
            CCfgDocPrint::DrawPage(p, {0, 0, 400, yUp ? -400 : 400}, lines, 1, 1);
        }
        const auto [first, last] = inkRows(img);
        ASSERT_GE(first, 0) << yUp;
        EXPECT_LT(first, 20) << "the text begins at the top: " << yUp;
        EXPECT_LT(last, 100) << "and only two lines are drawn: " << yUp;
    }
}

TEST_F(SettingsPrint, ClipboardTextEndsLinesWithCrLf) {
    EXPECT_EQ(CCfgDocPrint::ClipboardText(QStringLiteral("a\nb\n")), QByteArray("a\r\nb\r\n"));
    // The micro sign stays as its two UTF-8 bytes; only the line end grows, from one byte to two.
    EXPECT_EQ(CCfgDocPrint::ClipboardText(QString::fromUtf8("10 \xC2\xB5s\n")),
              QByteArray("10 \xC2\xB5s\r\n"));
}

} // namespace
