/*
 * Checks manipulator files and the number rules of the scanner pages. The file tests write bytes
 * to a work folder, load them through the page's static functions and compare whole serialised
 * records, so a change in any saved field shows up. The remaining tests format encoder counts for
 * display and turn typed positions back into counts, using an axis calibrated to 100 counts a
 * unit. The files of the tests share one folder, taken from the environment, but have different
 * names.
 */
#include "setora/pages/CCfgScannerPage.h"
#include "setora/pages/CCfgScannerRules.h"

#include "outside/corvat/UTFn15.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

using namespace ScannerRules;

namespace {

// Creates the folder on each call, which does no harm if it is there already, so a test can use
// the path without setup.
QString workDir() {
    const QString dir = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/man");
    QDir().mkpath(dir);
    return dir;
}

// Serialises a record so that two of them can be compared byte by byte, covering whatever Save
// writes.
QByteArray recordBytes(const UTFn15& manip) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(manip.Save(&buffer));
    return buffer.data();
}

// A manipulator of three named axes, not the data model's defaults.
UTFn15 sample() {
    UTFn15 manip;
    manip.SetName(QStringLiteral("Crawler"));
    manip.SetNumAxes(3);
    for (int i = 0; i < 3; ++i) {
        // The axes get differing values, so that mixed-up axes would show: encoders run 2, 1, 0
        // against the index, velocities are 12.5, 13.5 and 14.5, the middle axis is in inches and
        // the last one runs backwards.
        UTFn6* a = manip.GetAxis(i);
        a->SetName(QStringLiteral("Axis %1").arg(i + 1));
        a->SetAxisUnits(i == 1 ? AXIS_INCH : AXIS_MM);
        a->SetEncoder(short(2 - i));
        a->SetVelocity(12.5f + float(i));
        a->SetCalibEncoderCounts(4000 + i);
        a->SetDirection(i == 2 ? -1 : 1);
    }
    return manip;
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = workDir() + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

} // namespace

// The header text may be anything. Versions 0 and -1 load and 1 is refused, so a newer file is not
// misread as the current layout. A header even one byte short of 64 is refused as well.
TEST(ManipulatorFile, AReaderLooksOnlyAtTheVersionAndTheLengthOfTheHeader) {
    struct Case {
        const char* what;
        QByteArray text;
        qint16 version;
        int headerBytes;
        bool loads;
    };
    const Case cases[] = {
        {"our own header", QByteArrayLiteral("Va-xo Motor\x1A"), 0, 64, true},
        {"any header text", QByteArrayLiteral("something else entirely"), 0, 64, true},
        {"an earlier version", QByteArrayLiteral("Va-xo Motor\x1A"), -1, 64, true},
        {"a later version", QByteArrayLiteral("Va-xo Motor\x1A"), 1, 64, false},
        {"a header of 63 bytes", QByteArrayLiteral("Va-xo Motor\x1A"), 0, 63, false},
    };
    const UTFn15 saved = sample();
    for (const Case& c : cases) {
        // Starts with 64 zero bytes and replaces as many as the text has, which keeps the length.
        // The version is written little-endian afterwards, and truncating comes last so that the
        // 63-byte case loses part of the version.
        QByteArray header(64, '\0');
        header.replace(0, c.text.size(), c.text);
        qToLittleEndian<qint16>(c.version, header.data() + kManVersionOffset);
        header.truncate(c.headerBytes);
        const QByteArray file = c.headerBytes == 64 ? header + recordBytes(saved) : header;
        const QString path = writeFile(QStringLiteral("case.man"), file);

        UTFn15 live;
        live.SetName(QStringLiteral("untouched"));
        // The renamed record differs from the saved one, so both outcomes can be told apart: a
        // successful load replaces these bytes and a refused one must leave them alone.
        const QByteArray before = recordBytes(live);
        EXPECT_EQ(CCfgScannerPage::LoadMotor(path, &live), c.loads ? TRUE : FALSE) << c.what;
        EXPECT_EQ(recordBytes(live), c.loads ? recordBytes(saved) : before) << c.what;
    }
}

TEST(ManipulatorFile, AFailedLoadLeavesTheRecordAsItWas) {
    const UTFn15 saved = sample();
    QByteArray damaged = manHeader() + recordBytes(saved);
    damaged.truncate(damaged.size() - 5); // a record cut short
    const QString cut = writeFile(QStringLiteral("cut.man"), damaged);
    // Three kinds of failure: a valid header with a record five bytes short, a file that does not
    // exist, and a folder in place of a file. The first fails after reading has begun, so it shows
    // that a half-read record does not reach the caller's object.
    for (const QString& path : {cut, workDir() + QStringLiteral("/missing.man"), workDir()}) {
        UTFn15 live;
        live.SetName(QStringLiteral("untouched"));
        const QByteArray before = recordBytes(live);
        EXPECT_FALSE(CCfgScannerPage::LoadMotor(path, &live)) << path.toStdString();
        EXPECT_EQ(recordBytes(live), before) << path.toStdString();
    }
}

TEST(ManipulatorFile, SavedThenLoadedGivesTheSameRecordBehindTheHeader) {
    const QString path = workDir() + QStringLiteral("/crawler.man");
    // Removes the result of an earlier run, which could otherwise pass for a successful save.
    QFile::remove(path);
    const UTFn15 saved = sample();
    ASSERT_TRUE(CCfgScannerPage::SaveMotor(path, saved));
    UTFn15 loaded;
    ASSERT_TRUE(CCfgScannerPage::LoadMotor(path, &loaded));
    EXPECT_EQ(recordBytes(loaded), recordBytes(saved));

    // The header as another program reads it: the text, 0x1A, zeros and version 0, then the record.
    QProcess py;
    // The little-endian format has no padding, so 11 + 1 + 50 + 2 bytes make up the 64-byte
    // header. The script prints 26 for 0x1A, and the rest of the file must be exactly as long as
    // the serialised record.
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                         QStringLiteral("import struct,sys\n"
                                                        "d=open(sys.argv[1],'rb').read()\n"
                                                        "t,eof,pad,v=struct.unpack('<11sB50sh',d[:64])\n"
                                                        "print(t.decode(),eof,pad==bytes(50),v,len(d)-64)"),
                                         path});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("Va-xo Motor 26 True 0 %1").arg(recordBytes(saved).size()));

    // A save that cannot be made reports it and leaves what stands at the path.
    EXPECT_FALSE(CCfgScannerPage::SaveMotor(workDir(), saved));
    // Neither a folder nor a path through missing folders can be written as a file. The checks
    // after this show that the folder still stands and the earlier file still loads.
    EXPECT_FALSE(CCfgScannerPage::SaveMotor(workDir() + QStringLiteral("/no/such/folder/x.man"), saved));
    EXPECT_TRUE(QDir(workDir()).exists());
    ASSERT_TRUE(CCfgScannerPage::LoadMotor(path, &loaded));
}

TEST(ScannerRules, ReadOutsShowTheDecimalsAndUnitsOfTheirPage) {
    // Counts are shown as they are, without calibration. Other units are converted: 1234 counts
    // give 12.34 mm, and 2540 counts give 25.4 mm, which is one inch. The two pages differ for
    // inches, with two decimals on the scanner page and three on the manipulator page, and with
    // different inch marks.
    struct Case {
        ReadOut page;
        int units;
        LONG counts;
        const char* shows;
    };
    // 1000 counts over 10 (mm or degrees): 100 counts a unit; inches are 25.4 mm.
    const Case cases[] = {
        {ReadOut::Scanner, AXIS_COUNTS, 1234, "1234 cnts"},
        {ReadOut::Scanner, AXIS_COUNTS2, -7, "-7 cnts"},
        {ReadOut::Scanner, AXIS_MM, 1234, "12.34 mm"},
        {ReadOut::Scanner, AXIS_DEGREES, 1234, "12.34 °"},
        {ReadOut::Scanner, AXIS_INCH, 2540, "1.00 \""},
        {ReadOut::Manipulator, AXIS_INCH, 2540, "1.000 ''"},
        {ReadOut::Manipulator, AXIS_MM, 1234, "12.34 mm"},
        {ReadOut::Manipulator, AXIS_DEGREES, -50, "-0.50 °"},
        {ReadOut::Manipulator, AXIS_COUNTS, 99, "99 cnts"},
    };
    for (const Case& c : cases) {
        UTFn6 axis;
        axis.SetCalibEncoderCounts(1000);
        axis.SetCalibDistance(10);
        axis.SetAxisUnits(c.units);
        EXPECT_EQ(readOutText(c.page, axis, c.counts), QString::fromUtf8(c.shows)) << c.shows;
    }
}

TEST(ScannerRules, APositionNeedsALeadingFiniteNumber) {
    struct Case {
        const char* text;
        std::optional<float> position;
    };
    // Leading blanks and trailing text are accepted, so " -3mm" reads as -3. Text without a
    // leading number gives no position, and neither do nan, inf or 1e99, which is beyond the range
    // of a float.
    const Case cases[] = {
        {"12.5", 12.5f}, {" -3mm", -3.0f}, {"1e2", 100.0f}, {"+0", 0.0f}, {"abc", {}},
        {"", {}},        {"nan", {}},      {"inf", {}},     {"-", {}},    {"1e99", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePosition(QString::fromUtf8(c.text)), c.position) << c.text;

    UTFn6 axis; // 100 counts a millimetre
    axis.SetCalibEncoderCounts(1000);
    axis.SetCalibDistance(10);
    axis.SetAxisUnits(AXIS_MM);
    // Part counts are cut off towards zero: 12.349 mm is 1234.9 counts and gives 1234, and -0.019
    // mm is -1.9 counts and gives -1, not -2. Plain cutting is not enough, though: 0.29 as a float
    // lies slightly below 0.29 and must still give 29.
    EXPECT_EQ(positionCounts(axis, 12.349f), 1234);
    EXPECT_EQ(positionCounts(axis, -0.019f), -1);
    // Decimals that are whole counts stay whole counts.
    for (auto [typed, counts] :
         {std::pair{4.2f, 420}, std::pair{-4.2f, -420}, std::pair{0.29f, 29}, std::pair{123.45f, 12345}})
        EXPECT_EQ(positionCounts(axis, typed), counts) << typed;
    // A position beyond the integer range stops at the largest 32-bit value; converting such a
    // float directly would be undefined.
    EXPECT_EQ(positionCounts(axis, 3e30f), 2147483647);
}
