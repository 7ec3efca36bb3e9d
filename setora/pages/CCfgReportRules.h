#pragma once
// The report page's rules apart from its window: where each of its fields stands in the report
// record and in the print header, and how the report date is read from and written to its text.
#include <QDateTime>
#include <QString>

namespace ReportRules {

// One text field of the report page: its label control and caption, its text control, its place in
// the report record, and the print header's row and column of its caption (0, 0: none).
struct Field {
    int labelId;
    const char* caption;
    int textId;
    int place;
    int row;
    int column;
};
constexpr int kFieldCount = 21;
// The 21 fields in the page's order.
const Field* fields();

// The date picker and its label.
constexpr int kDateId = 11662;
constexpr int kDateLabelId = 12225;

// Reads a stored report date: the locale's short and long date-time forms, ISO 8601 date and time,
// the locale's date forms (the short one with a four-digit year first, as FormatDate writes it) and
// the ISO 8601 date, then the C run-time time text ("Tue Mar  5 14:22:10 2024"); failing those, every "-"
// made a "/" and read as a date in those forms again, then the part of that before its first blank. An
// invalid date when none of them reads it. A two-digit year 00 to 49 is read in the 2000s, 50 to 99 in the
// 1900s.
QDateTime ParseDate(const QString& text);
// The locale's short date form with the year in full (a two-digit year would lose the century).
QString DateFormat();
// The date written to the report, in DateFormat.
QString FormatDate(const QDate& date);

} // namespace ReportRules
