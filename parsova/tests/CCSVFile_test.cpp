// Delimited fields: the element scan with quoted runs, setting elements, row access that never goes
// out of range, numbers in the C locale and sorting.
#include "parsova/CCSVFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <stdexcept>

// Lies outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, in the namespace of QString.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Elements count from 0, and the last argument of GetElement decides whether the quotes are taken
// off. The comma inside "2,3" does not split, so that line has elements 0 to 2 and index 3 gives
// an empty text, as -1 does.
TEST(CSVFile, FindsElementsAroundQuotedRuns) {
    CCSVFile csv;
    const struct {
        QString line;
        int n;
        QString raw;
        QString stripped;
    } cases[] = {
        {"1,\"2,3\",4", 2, "4", "4"},
        {"1,\"2,3\",4", 1, "\"2,3\"", "2,3"},
        {"1,\"2,3\",4", 3, "", ""}, // past the last element
        {"a,b", 1, "b", "b"},
        {"a,", 1, "", ""},
        {",x", 0, "", ""},
        {"\"open,quote", 0, "\"open,quote", "open,quote"}, // an unclosed quote runs to the end
        {"\"open,quote", 1, "", ""},
        {"", 0, "", ""},
        {"a,b", -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " #" + std::to_string(c.n));
        EXPECT_EQ(csv.GetElement(c.line, c.n, FALSE), c.raw);
        EXPECT_EQ(csv.GetElement(c.line, c.n, TRUE), c.stripped);
    }
    int start = -1, length = -1;
    // Element 1 begins after "ab,", at offset 3, and "cde" is 3 long.
    csv.Find(QString("ab,cde,f"), 1, start, length);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 3);
}

// The count is one more than the commas outside quotes, so an empty line has one element. In the
// last case the doubled quote closes and reopens the run, and the comma after y stays inside it.
TEST(CSVFile, CountsElementsOutsideQuotes) {
    CCSVFile csv;
    const struct {
        QString line;
        int count;
    } cases[] = {{"", 1}, {"a", 1}, {"a,b", 2}, {"\"a,b\",c", 2}, {"a,,", 3}, {"\"x\"\"y,z\",w", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(csv.CountElements(c.line), c.count) << c.line.toStdString();
}

// Missing elements are made up with commas: "a,b" has elements 0 and 1, so setting 3 leaves an
// empty element 2 between. Null text empties an element, and a negative index gives an empty
// result, not the line unchanged.
TEST(CSVFile, SetsElementsOfALine) {
    CCSVFile csv;
    const struct {
        QString line;
        int n;
        const char* text;
        QString result;
    } cases[] = {
        {"a,b", 3, "x", "a,b,,x"}, {"a,b", 1, "x", "a,x"},           {"", 0, "x", "x"},
        {"", 2, "x", ",,x"},       {"a,\"b,c\",d", 1, "y", "a,y,d"}, {"a,b", 0, nullptr, ",b"},
        {"a,b", -1, "x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " #" + std::to_string(c.n));
        EXPECT_EQ(csv.SetElement(c.line, c.n, c.text), c.result);
    }
}

TEST(CSVFile, RowFormsStayInsideTheRows) {
    CCSVFile csv;
    // Setting row 2 of an empty object creates rows 0 and 1 as well.
    csv.SetElement(2, 1, "x");
    EXPECT_EQ(QStringList(csv), (QStringList{"", "", ",x"}));
    csv.SetElement(0, 0, 7);
    // Two commas lead up to element 2, and the float is written with ten decimals.
    csv.SetElement(1, 2, 1.5f);
    // Unlike the form that works on a line, a negative element leaves the row as it is.
    csv.SetElement(1, -1, "ignored");
    EXPECT_EQ(QStringList(csv), (QStringList{"7", ",,1.5000000000", ",x"}));
    EXPECT_EQ(csv.GetElement(2, 1, FALSE), "x");
    EXPECT_EQ(csv.GetElement(-1, 0, FALSE), ""); // a negative row reads an empty line
    EXPECT_EQ(csv.CountElements(1), 3);
    EXPECT_EQ(csv.CalcMaxElements(), 3);
    // The rows are 0 to 2, so 3 is the first past the end. Row -1 differs by method: GetElement
    // reads it as empty, while CountElements and SetElement throw.
    EXPECT_THROW(csv.GetElement(3, 0, FALSE), std::out_of_range);
    EXPECT_THROW(csv.CountElements(-1), std::out_of_range);
    EXPECT_THROW(csv.CountElements(3), std::out_of_range);
    int start = 0, length = 0;
    EXPECT_THROW(csv.Find(5, 0, start, length), std::out_of_range);
    EXPECT_THROW(csv.GetValue(9, 0), std::out_of_range);
    EXPECT_THROW(csv.SetElement(-1, 0, "x"), std::out_of_range);
    // None of the refused calls added a row.
    EXPECT_EQ(csv.size(), 3);
    EXPECT_EQ(CCSVFile().CalcMaxElements(), 0);
}

TEST(CSVFile, ValuesAreCRunTimeNumbersInTheCLocale) {
    // A comma-decimal locale for the process: the numbers must not change.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale may overwrite the text it returned.
    const std::string restore = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the locale comes with .ci/deps";
    ASSERT_EQ(std::atof("12.5"), 12.0); // the process's own conversion now stops at the point
    CCSVFile csv;
    // The elements cover blanks before a number, an exponent, plain text, a quoted number that
    // reads as 0 since its quote is kept, and a number with a tail. Index 5 is the last element,
    // so index 6 asks for one that is not there.
    csv << "12.5,  -3e2,abc,\"4\",7x, 0x10"
        << "";
    csv.SetElement(1, 0, 0.25f);
    const struct {
        int row, n;
        float value;
    } cases[] = {{0, 0, 12.5f}, {0, 1, -300.0f}, {0, 2, 0.0f},  {0, 3, 0.0f},
                 {0, 4, 7.0f},  {0, 6, 0.0f},    {1, 0, 0.25f}, {-1, 0, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(csv.GetValue(c.row, c.n), c.value) << c.row << "," << c.n;
    EXPECT_EQ(csv[1], "0.2500000000");
    // The width of five puts a blank before 1.50, and the point stays a point under the German
    // locale.
    csv.Add("%5.2f;%d", 1.5, 3);
    EXPECT_EQ(csv.last(), " 1.50;3");
    // The locale belongs to the whole process, so later tests would inherit it.
    std::setlocale(LC_NUMERIC, restore.c_str());
}

// Rows move whole, in ascending order of element 1, with negative values after the others. An
// empty table sorts successfully too.
TEST(CSVFile, SortsRowsByAColumn) {
    const struct {
        QStringList rows;
        QStringList sorted;
    } cases[] = {
        {{"x,3", "y,1", "z,2"}, {"y,1", "z,2", "x,3"}},
        {{"a,2", "b,2", "c,1"}, {"c,1", "a,2", "b,2"}},   // equal values keep their order
        {{"n,-1", "p,5", "q,4"}, {"q,4", "p,5", "n,-1"}}, // a negative value never stays best
        {{}, {}},
    };
    for (const auto& c : cases) {
        CCSVFile csv;
        csv << c.rows;
        EXPECT_TRUE(csv.Sort(1, 0));
        EXPECT_EQ(QStringList(csv), c.sorted);
    }
}

TEST(CSVFile, LoadsAndSavesItsRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("rows.csv"));
    CCSVFile csv;
    csv.SetElement(0, 0, "\"UTCSVHDR\"");
    // Rows 1 and 2 come into being blank, and the size of 4 after loading shows that blank rows
    // survive the file.
    csv.SetElement(3, 2, 12);
    ASSERT_TRUE(csv.Save(path.constData()));
    CCSVFile back;
    ASSERT_TRUE(back.Load(path.constData()));
    // The quotes are stored in the file and come off when the element is read.
    EXPECT_EQ(back.GetElement(0, 0, TRUE), "UTCSVHDR");
    EXPECT_EQ(back.GetValue(3, 2), 12.0f);
    EXPECT_EQ(back.size(), 4);
}

} // namespace
