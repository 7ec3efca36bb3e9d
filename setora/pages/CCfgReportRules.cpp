/*
 * Reads report dates by trying one text form after another and writes them in a single form with
 * the century kept. ParseDate takes the forms with a time first, then hands the text to asDate,
 * which yields midnight of the day. The first form that reads the text wins, so the order of the
 * attempts decides what an ambiguous text means. Results of the locale's forms pass through
 * windowed, and FormatDate writes with the DateFormat pattern that asDate tries first.
 */
#include "CCfgReportRules.h"

#include <QLocale>
#include <QRegularExpression>

namespace ReportRules {

namespace {

// The 18 rows with a header position fill a grid of 6 rows by 3 columns, each cell once. Places
// run from 4 to 25 without 16. A row missing here would still compile and leave a zeroed entry
// with a null caption.
const Field kFields[kFieldCount] = {
    {12217, "Calibration", 12118, 4, 0, 0}, {12218, "Client", 11585, 5, 1, 3},
    {12226, "Remarks", 12115, 6, 0, 0},     {12211, "Contract", 12102, 7, 1, 2},
    {12214, "Datum", 12109, 8, 4, 2},       {12220, "Dimensions", 11591, 9, 3, 3},
    {12212, "Drawing", 12105, 10, 2, 2},    {12215, "Equipment", 12111, 11, 5, 2},
    {12219, "Item", 11588, 12, 2, 3},       {12206, "Location", 12097, 13, 2, 1},
    {12213, "Material", 12107, 14, 3, 2},   {12221, "Operator", 11593, 15, 4, 3},
    {12222, "Probes", 11595, 17, 5, 3},     {12209, "Procedure", 11578, 18, 5, 1},
    {12224, "Processing", 11651, 19, 0, 0}, {12205, "Report", 12056, 20, 1, 1},
    {12223, "Scan Area", 12100, 21, 6, 3},  {12216, "Scan Info", 12113, 22, 6, 2},
    {12210, "Scanner", 11582, 23, 6, 1},    {12208, "Nom. Thick.", 11574, 24, 4, 1},
    {12207, "Weld Num.", 11570, 25, 3, 1},
};

// "yyyy" also contains "yy", hence the second test.
bool twoDigitYear(const QString& format) {
    return format.contains(QStringLiteral("yy")) && !format.contains(QStringLiteral("yyyy"));
}

// Qt reads a two-digit year in the 1900s; years 00 to 49 are taken in the 2000s instead, the
// window a report date needs.
QDateTime windowed(QDateTime dt, const QString& format) {
    // A 24 read as 1924 becomes 2024, while 75 stays 1975; a year written in full is left as it
    // is.
    if (dt.isValid() && twoDigitYear(format) && dt.date().year() < 1950)
        dt = dt.addYears(100);
    return dt;
}

// The text as a date only, in the locale's forms and ISO 8601.
QDateTime asDate(const QString& text) {
    const QLocale locale;
    for (const QString& format :
         {DateFormat(), locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat)}) {
        const QDate d = locale.toDate(text, format);
        if (d.isValid())
            return windowed(QDateTime(d, QTime(0, 0)), format);
    }
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    return iso.isValid() ? QDateTime(iso, QTime(0, 0)) : QDateTime();
}

} // namespace

QString DateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy".
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

const Field* fields() {
    return kFields;
}

QDateTime ParseDate(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QLocale locale;
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateTimeFormat(type);
        const QDateTime dt = locale.toDateTime(text, format);
        if (dt.isValid())
            return windowed(dt, format);
    }
    // ISO date and time before the date forms, which would read its date alone.
    if (QDateTime iso = QDateTime::fromString(text, Qt::ISODate); iso.isValid() && text.size() > 10)
        return iso;
    if (QDateTime d = asDate(text); d.isValid())
        return d;
    // The run-time time text names day and month in English whatever the locale.
    const QDateTime ctime =
        QLocale::c().toDateTime(text.simplified(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    // simplified() has folded the two blanks before a one-digit day, so "Mar  5" fits "MMM d".
    if (ctime.isValid())
        return ctime;
    QString slashed = text;
    slashed.replace(QLatin1Char('-'), QLatin1Char('/'));
    if (QDateTime d = asDate(slashed); d.isValid())
        return d;
    // The text is trimmed, so a blank found is past index 0, and -1 means there is none.
    const qsizetype blank = slashed.indexOf(QLatin1Char(' '));
    return blank > 0 ? asDate(slashed.left(blank)) : QDateTime();
}

QString FormatDate(const QDate& date) {
    return QLocale().toString(date, DateFormat());
}

} // namespace ReportRules
