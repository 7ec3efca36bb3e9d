// The groove inspection's rules: the mean A-scan, the crossings and their peaks, the 0.49 rounding,
// the distance list and insertion point, Compare, and the groove table written and read back (also by
// python3's xml.etree, edited there and read again).
#include "tofd/TofdGrooveRules.h"

#include "parsova/CXMLFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

using tofdgroove::Row;

TEST(TofdGroove, ProfileIsTheTruncatedMeanOfTheArea) {
    // 3 A-scans of 4 samples.
    const int8_t d[] = {10, -7, 100, 0, 11, -8, 100, 5, 12, -8, 100, -5};
    const std::vector<int8_t> p = tofdgroove::buildProfile(d, 4, 3, WinRect(0, 1, 3, 4));
    EXPECT_EQ(p, (std::vector<int8_t>{-7, 100, 0})) << "-23 / 3 truncates toward zero";
    EXPECT_EQ(tofdgroove::buildProfile(d, 4, 3, WinRect(1, 0, 3, 1)), (std::vector<int8_t>{11}));
    EXPECT_TRUE(tofdgroove::buildProfile(d, 4, 3, WinRect(1, 1, 1, 3)).empty());
}

TEST(TofdGroove, CrossingsAndPeaks) {
    struct {
        std::vector<int8_t> profile;
        int mode, level;
        std::vector<std::pair<int, int>> grooves; // position, peak
    } const cases[] = {
        {{0, 20, 30, 5, -15, -3}, 0, 10, {{101, 30}, {104, -15}}},
        {{0, 20, 30, 5, -15, -3}, 1, 10, {{101, 30}}},
        {{0, 20, 30, 5, -15, -3}, 2, 10, {{104, -15}}},
        // Level 100: only full scale counts.
        {{126, 127, 0, -127, -128}, 0, 100, {{101, 127}, {104, -128}}},
        // A rise that stays above the threshold counts once.
        {{0, 13, 40, 90, 127, 127}, 0, 10, {{101, 127}}},
        {{}, 0, 10, {}},
    };
    for (const auto& c : cases) {
        const auto g = tofdgroove::collectGrooves(c.profile, 100, c.mode, c.level);
        ASSERT_EQ(g.size(), c.grooves.size()) << c.mode << " " << c.level;
        for (size_t k = 0; k < g.size(); ++k) {
            EXPECT_EQ(g[k].position, c.grooves[k].first);
            EXPECT_EQ(g[k].peak, c.grooves[k].second);
        }
    }
}

TEST(TofdGroove, RoundingListsAndInsertion) {
    EXPECT_FLOAT_EQ(tofdgroove::roundDistance(12.35f), 12.3f);
    EXPECT_FLOAT_EQ(tofdgroove::roundDistance(12.36f), 12.4f);
    EXPECT_FLOAT_EQ(tofdgroove::roundDistance(7.0f), 7.0f);
    const std::vector<Row> rows{{"1.00", "5.4", ""}, {"", "", "8.0"}, {"2.00", "12.0", ""}, {"", "", "20.0"}};
    EXPECT_EQ(tofdgroove::distanceList(rows), QStringLiteral("8.0,20.0"));
    EXPECT_EQ(tofdgroove::distanceList({}), QString());
    EXPECT_EQ(tofdgroove::insertPosition(rows, 8.0f), -1) << "an equal distance inserts nothing";
    EXPECT_EQ(tofdgroove::insertPosition(rows, 9.0f), 3);
    EXPECT_EQ(tofdgroove::insertPosition(rows, 1.0f), 1);
    EXPECT_EQ(tofdgroove::insertPosition(rows, 30.0f), 4);
}

TEST(TofdGroove, CompareMatchesNearDepthsAndAddsUnmatchedRows) {
    std::vector<Row> rows{{"1.00", "5.4", ""}, {"2.00", "12.0", ""}};
    tofdgroove::compare(rows, QStringLiteral("5.0,20.0"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{"1.00", "5.4", "5.0"}));
    EXPECT_EQ(rows[1], (Row{"2.00", "12.0", ""}));
    EXPECT_EQ(rows[2], (Row{"", "", "20.0"}));
    EXPECT_EQ(tofdgroove::rowColour(rows[0]), 0u);
    EXPECT_EQ(tofdgroove::rowColour(rows[2]), tofdgroove::kUnmatchedColour);
    // A second distance near a matched row gets a matched row of its own beside it.
    std::vector<Row> twice{{"1.00", "5.4", ""}, {"2.00", "12.0", ""}};
    tofdgroove::compare(twice, QStringLiteral("5.0,5.6"));
    ASSERT_EQ(twice.size(), 3u);
    EXPECT_EQ(twice[0].distance, QStringLiteral("5.0"));
    EXPECT_EQ(twice[1], (Row{"1.00", "5.4", "5.6"}));
    EXPECT_EQ(tofdgroove::rowColour(twice[1]), 0u);
    // Smaller than every depth: a new row before the nearest.
    std::vector<Row> small{{"1.00", "5.4", ""}};
    tofdgroove::compare(small, QStringLiteral("2.0"));
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0], (Row{"", "", "2.0"}));
}

class GrooveFile : public ::testing::Test {
protected:
    QByteArray path(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); }
    QTemporaryDir dir;
};

TEST_F(GrooveFile, TablesWriteReadAndSurviveAnotherXmlTool) {
    const std::vector<Row> rows{{"1.50", "5.4", ""}, {"2.00", "12.0", "12.5"}, {"", "", "A&B <\"x'>"}};
    CXMLFile results;
    tofdgroove::writeTable(results, rows, false);
    ASSERT_TRUE(results.Save(path("results.xml")));
    QFile f(QString::fromUtf8(path("results.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" ?>\r\n<GrooveTable>\r\n  <GrooveEntry>\r\n    <Range>1.50</Range>\r\n"));
    EXPECT_TRUE(bytes.contains("<Distance>A&amp;B &lt;&quot;x&apos;&gt;</Distance>"));
    CXMLFile back;
    ASSERT_TRUE(back.Load(path("results.xml").constData()));
    std::vector<Row> read;
    ASSERT_TRUE(tofdgroove::readTable(back, read, false));
    EXPECT_EQ(read, rows);
    std::vector<Row> geometry;
    ASSERT_TRUE(tofdgroove::readTable(back, geometry, true));
    EXPECT_EQ(geometry, (std::vector<Row>{{"", "", "12.5"}, {"", "", "A&B <\"x'>"}}));

    // A geometry file of a list without distances: only the prolog and the table element.
    CXMLFile empty;
    tofdgroove::writeTable(empty, {{"1.0", "2.0", ""}}, true);
    EXPECT_EQ(empty, QStringList({"<?xml version=\"1.0\" ?>", "<GrooveTable>", "</GrooveTable>"}));

    // Another tool reads it, edits a distance and writes it back as it likes, one element per line.
    const QString script = QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "t = ET.parse(sys.argv[1])\n"
        "entries = t.getroot().findall('GrooveEntry')\n"
        "assert len(entries) == 3, len(entries)\n"
        "assert entries[2].find('Distance').text == 'A&B <\"x\\'>'\n"
        "entries[0].find('Distance').text = '6.0'\n"
        "entries[1].find('Depth').text = None\n"
        "ET.indent(t)\n"
        "t.write(sys.argv[1], xml_declaration=True, encoding='utf-8')\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::fromUtf8(path("results.xml"))});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    CXMLFile edited;
    ASSERT_TRUE(edited.Load(path("results.xml").constData()));
    std::vector<Row> again;
    ASSERT_TRUE(tofdgroove::readTable(edited, again, false));
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], (Row{"1.50", "5.4", "6.0"}));
    EXPECT_EQ(again[1], (Row{"2.00", "", "12.5"})) << "a self-closing element reads as empty";
    EXPECT_EQ(again[2].distance, QStringLiteral("A&B <\"x'>"));

    // Without a table element nothing is read and the rows stay.
    CXMLFile none;
    std::vector<Row> kept{{"1", "2", "3"}};
    EXPECT_FALSE(tofdgroove::readTable(none, kept, false));
    EXPECT_EQ(kept.size(), 1u);
}

} // namespace
