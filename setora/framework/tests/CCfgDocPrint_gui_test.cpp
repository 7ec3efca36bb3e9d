// Printing and copying the settings listing.
#include "CPrintHeader.h"
#include "setora/framework/CCfgDocPrint.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

class SettingsPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};

bool blank(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}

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
    const auto r = CCfgDocPrint::TargetRect({0, 2000, 1500, 0}, header);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 1980);
    EXPECT_EQ(r.right, 1470);
    EXPECT_EQ(r.bottom, 40);
}

TEST_F(SettingsPrint, ShortListingIsDrawnAndTooLongOneIsNot) {
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        EXPECT_EQ(
            CCfgDocPrint::DrawFitted(p, {0, 0, 400, 400}, QStringLiteral("INSPECTION SETTINGS\na = 1\n")), 0);
    }
    EXPECT_FALSE(blank(img));

    QString huge = QStringLiteral("INSPECTION SETTINGS\n");
    for (int i = 0; i < 2000; ++i)
        huge += QStringLiteral("Channel.Gate.Threshold = %1\n").arg(i);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        EXPECT_EQ(CCfgDocPrint::DrawFitted(p, {0, 0, 400, 400}, huge), 1);
    }
    EXPECT_TRUE(blank(img));
}

TEST_F(SettingsPrint, ClipboardTextEndsLinesWithCrLf) {
    EXPECT_EQ(CCfgDocPrint::ClipboardText(QStringLiteral("a\nb\n")), QByteArray("a\r\nb\r\n"));
}

} // namespace
