// The capabilities listing: each capability on its own "label:<tab>value" line in the fixed order.
#include "setora/dialogs/CDlgCapabilities.h"

#include "outside/corvat/CUTCaps.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// QApplication keeps references to argc and argv, so they are static like the object itself. It is
// made on the first call and not deleted, and it has to exist before the first widget is built.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "capabilities_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The value of the line of label in a listing, or "<none>".
QString valueOf(const QString& listing, const QString& label) {
    for (const QString& line : listing.split(QStringLiteral("\r\n"))) {
        // The colon and tab belong to the match, so a label that is only the beginning of a longer
        // one does not find that line. The value starts two characters after the label.
        if (line.startsWith(label + QStringLiteral(":\t")))
            return line.mid(label.size() + 2);
    }
    return QStringLiteral("<none>");
}

TEST(Capabilities, EachRecordValueReadsAsTheListingShowsIt) {
    CUTCaps caps;
    UTCAPS& r = caps.Record();
    std::strcpy(r.HwName, "Okapo 32");
    r.HwVersion = 0x1a2;
    r.NumDigFreq = 3;
    r.DigFreq[0] = 25.0f;
    r.DigFreq[1] = 50.0f;
    r.DigFreq[2] = 100.0f;
    r.DigBits = 8;
    // 0x180 has bits 7 and 8 set, which the listing spells out as "7,8" after the mask.
    r.DigBitsMask = 0x180;
    // Tracking changes how the encoders read: the 4 below is split into 2 Enc + 2 VT.
    r.VideoTracking = 1;
    r.NumEncoders = 4;
    r.GainResolution = 0.5f;
    r.ScaleHPF = 3;
    // A negative count lists no filter but is still shown, which leaves " (-5)" with nothing
    // before the blank.
    r.NumRect = -5;
    // 4096.25 lies exactly halfway between two values of one decimal, and the listing shows the
    // even one, 4096.2.
    r.MaxDelay = 4096.25f;
    r.FastMemSize = 512;
    const struct {
        const char* label;
        const char* shown;
    } cases[] = {
        {"Pod Name", "Okapo 32"},
        {"Hw Version", "0x1a2"},
        {"Digitisation Freqs (MHz)", "25.0, 50.0, 100.0 (3)"},
        {"Digitiser Bits", "8 (0x180=7,8)"},
        {"Video Tracking", "YES"},
        {"Encoders", "4 (2 Enc + 2 VT)"},
        {"Gain Resolution (dB)", "0.50"},
        {"Scale High Pass", "YES (3)"},
        {"Rectifier Filters (MHz)", " (-5)"},
        {"Overlapping Gates", "NO"},
        {"Maximum Delay (us)", "4096.2"},
        {"Fast Memory Size (MB)", "512"},
    };
    const QString listing = CDlgCapabilities::Listing(caps);
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(listing, QString::fromLatin1(c.label)), QString::fromLatin1(c.shown)) << c.label;
    // The last line has its line end too, so 47 line ends mean 47 lines.
    EXPECT_EQ(listing.count(QStringLiteral("\r\n")), 47);
    EXPECT_TRUE(listing.startsWith(QStringLiteral("Pod Name:\t")));
    EXPECT_TRUE(listing.endsWith(QStringLiteral("DIP Settings:\t0\r\n")));

    // Without video tracking the encoders are a plain count; without a mask the bits stand alone.
    r.VideoTracking = 0;
    r.DigBitsMask = 0;
    const QString plain = CDlgCapabilities::Listing(caps);
    EXPECT_EQ(valueOf(plain, QStringLiteral("Encoders")), QStringLiteral("4"));
    EXPECT_EQ(valueOf(plain, QStringLiteral("Digitiser Bits")), QStringLiteral("8"));
}

TEST(Capabilities, TheDialogShowsTheListingAndNothingWithoutARecord) {
    qtApp();
    CUTCaps caps;
    CDlgCapabilities dlg(&caps);
    EXPECT_TRUE(dlg.Fill());
    // The text box gives its lines back with a bare line feed, so the carriage returns are taken
    // out of the listing before the two are compared.
    EXPECT_EQ(dlg.listing()->toPlainText(), CDlgCapabilities::Listing(caps).remove(QLatin1Char('\r')));
    EXPECT_TRUE(dlg.listing()->isReadOnly());
    // A null record pointer is allowed: Fill answers false and the box stays empty.
    CDlgCapabilities none(nullptr);
    EXPECT_FALSE(none.Fill());
    EXPECT_TRUE(none.listing()->toPlainText().isEmpty());
}

} // namespace
