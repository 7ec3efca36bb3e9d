// How the report page reads a stored date and writes it back.
#include "setora/pages/CCfgReportRules.h"

#include <QLocale>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

// Runs body under each of the locales a report is written in, the default locale restored after.
void underLocales(const std::function<void(const QLocale&)>& body) {
    // A default-constructed QLocale takes the current default, which makes this the copy to
    // restore.
    const QLocale saved;
    for (const QLocale& l :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom),
          QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        // The default locale is process-wide, and code that builds a plain QLocale picks it up. It
        // therefore has to be set before body runs and put back afterwards, or later tests would
        // run under the last locale of the list.
        QLocale::setDefault(l);
        SCOPED_TRACE(l.name().toStdString());
        body(l);
    }
    QLocale::setDefault(saved);
}

TEST(ReportDate, EveryStoredFormReadsAsItsDate) {
    underLocales([](const QLocale&) {
        const QDate march5(2024, 3, 5);
        // The table is built inside the lambda because several texts are produced by the locale in
        // force. Built once outside, they would be in one locale's form and be parsed under
        // another. The run-time form pads a one-digit day with a second space and may end in a
        // newline, so both are covered.
        const struct {
            const char* what;
            QString text;
            QDate date;
            QTime time;
        } cases[] = {
            {"as the page writes it", ReportRules::FormatDate(march5), march5, QTime(0, 0)},
            {"locale short date and time",
             QLocale().toString(QDateTime(march5, QTime(9, 30)), QLocale::ShortFormat), march5, QTime(9, 30)},
            {"locale long date", QLocale().toString(march5, QLocale::LongFormat), march5, QTime(0, 0)},
            {"ISO date and time", QStringLiteral("2024-03-05T14:22:10"), march5, QTime(14, 22, 10)},
            {"ISO date", QStringLiteral("2024-03-05"), march5, QTime(0, 0)},
            {"run-time time text", QStringLiteral("Tue Mar  5 14:22:10 2024"), march5, QTime(14, 22, 10)},
            {"run-time text with its line end", QStringLiteral("Tue Mar  5 14:22:10 2024\n"), march5,
             QTime(14, 22, 10)},
        };
        for (const auto& c : cases) {
            const QDateTime read = ReportRules::ParseDate(c.text);
            EXPECT_EQ(read.date(), c.date) << c.what << ": " << c.text.toStdString();
            // A text without a time must read as midnight, while seconds are kept where the text
            // has them, as in 14:22:10.
            EXPECT_EQ(read.time(), c.time) << c.what;
        }
    });
}

TEST(ReportDate, HyphensReadAsTheLocalesSlashes) {
    const QLocale saved;
    // The order of day and month depends on the locale, so one that puts the day before the month
    // is fixed here: 05-03-2024 must be 5 March. Words or a time after the date must not prevent
    // the date from being read.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    for (const char* text : {"05-03-2024", "05-03-2024 morning", "05-03-2024 14:00"})
        EXPECT_EQ(ReportRules::ParseDate(QString::fromLatin1(text)).date(), QDate(2024, 3, 5)) << text;
    QLocale::setDefault(saved);
}

TEST(ReportDate, TextsThatAreNoDateStayUnread) {
    // Covers empty and blank text, plain words, an impossible day and month with a trailing
    // letter, and a run-time text whose month name is unknown. Each must give an invalid date-time
    // and not a guessed one.
    for (const char* text : {"", "   ", "garbage", "31/31/2024x", "Tue Xyz  5 14:22:10 2024"})
        EXPECT_FALSE(ReportRules::ParseDate(QString::fromLatin1(text)).isValid()) << text;
}

TEST(ReportDate, WrittenDatesKeepTheirCentury) {
    underLocales([](const QLocale&) {
        // The years lie on both sides of 2000 because a two-digit year would be ambiguous: 71
        // could be read back as 1971. The text must therefore contain the full year and parse to
        // the same day.
        for (const QDate d : {QDate(1999, 12, 31), QDate(2024, 3, 5), QDate(2071, 1, 1)}) {
            const QString text = ReportRules::FormatDate(d);
            EXPECT_TRUE(text.contains(QString::number(d.year()))) << text.toStdString();
            EXPECT_EQ(ReportRules::ParseDate(text).date(), d) << text.toStdString();
        }
    });
}

TEST(ReportFields, EachFieldHasItsOwnPlaceAndTheHeaderCaptionsFillSixRowsOfThree) {
    // Inserting into a set reports false in second for a value already there, which turns each
    // insert below into a check for duplicates.
    std::set<int> places, texts, cells;
    int captioned = 0;
    for (int i = 0; i < ReportRules::kFieldCount; ++i) {
        const ReportRules::Field& f = ReportRules::fields()[i];
        EXPECT_TRUE(places.insert(f.place).second) << f.caption;
        EXPECT_TRUE(texts.insert(f.textId).second) << f.caption;
        EXPECT_NE(f.place, 3) << "the date's place";
        EXPECT_NE(f.place, 16);
        EXPECT_NE(f.place, 31) << "the version's place";
        if (f.row > 0) {
            ++captioned;
            // Packs row and column into one number, so row 2, column 3 becomes 23. With columns
            // from 1 to 3, no two cells share a number.
            EXPECT_TRUE(cells.insert(f.row * 10 + f.column).second) << f.caption;
            // Header row r, column k is labelled by control 12205, 12211 or 12218 plus r - 1.
            const int base[] = {0, 12205, 12211, 12218};
            // For row 2, column 3 the label id is 12218 + 2 - 1 = 12219. The unused zero at the
            // front of base lets the column serve directly as the index.
            EXPECT_EQ(f.labelId, base[f.column] + f.row - 1) << f.caption;
        }
    }
    // Eighteen distinct cells fill six rows of three.
    EXPECT_EQ(captioned, 18);
    // The set is sorted, so its ends are the lowest and highest places in use.
    EXPECT_EQ(*places.begin(), 4);
    EXPECT_EQ(*places.rbegin(), 25);
}

} // namespace
