/*
 * Reads, edits and sorts delimited text kept as a list of raw lines, one per row. Lines are never
 * split for storage: each access scans its line from the start for the element's position and
 * length, and an edit rebuilds the line around that span. The overloads taking a row number pick
 * the line and pass it to those taking a line, so both follow the same quoting rules. Reading a
 * row past the end throws, while writing there adds empty rows first.
 */
#include "parsova/CCSVFile.h"

#include "parsova/NumberText.h"

#include <stdexcept>

namespace {

const QChar kQuote = QLatin1Char('"');

// The delimiter that ends the element starting at start (a quoted run may hold delimiters), or -1
// when the element runs to the end of the line.
qsizetype elementEnd(const QString& line, qsizetype start, QChar delimiter) {
    const qsizetype quote = line.indexOf(kQuote, start);
    const qsizetype delim = line.indexOf(delimiter, start);
    // A quote ahead of the next delimiter means the element holds a quoted run, so the search
    // resumes after the closing quote. For "a,b",c from 0 the quote is at 0, the closing one at 4,
    // and the result is 5, not the comma at 2.
    if (quote >= 0 && (delim < 0 || quote < delim)) {
        const qsizetype closing = line.indexOf(kQuote, quote + 1);
        // A quote that is never closed takes the rest of the line into the element.
        if (closing < 0)
            return -1;
        return line.indexOf(delimiter, closing + 1);
    }
    return delim;
}

} // namespace

// Steps over n delimiters to reach element n. For a,bb,c and n = 1 the first ends at 1, so start
// is 2, the next delimiter is at 4 and length is 2. An element that doesn't exist gives 0 and 0,
// the same as an empty first element.
void CCSVFile::Find(const QString& line, int n, int& start, int& length) const {
    const QChar delimiter = QLatin1Char(m_cDelimiter);
    qsizetype at = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype end = elementEnd(line, at, delimiter);
        if (end < 0) {
            start = 0;
            length = 0;
            return;
        }
        at = end + 1;
    }
    qsizetype end = elementEnd(line, at, delimiter);
    if (end < 0)
        end = line.size();
    start = int(at);
    length = int(end - at);
}

QString CCSVFile::GetElement(const QString& line, int n, BOOL stripQuotes) const {
    if (n < 0)
        return {};
    int start = 0, length = 0;
    Find(line, n, start, length);
    QString element = line.mid(start, length);
    // Takes out every quote in the element, not just the outer pair.
    if (stripQuotes)
        element.remove(kQuote);
    return element;
}

// One more than the delimiters outside quotes, so an empty line counts as one element.
int CCSVFile::CountElements(const QString& line) const {
    const QChar delimiter = QLatin1Char(m_cDelimiter);
    int count = 1;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == kQuote)
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            ++count;
    }
    return count;
}

QString CCSVFile::SetElement(const QString& line, int n, const QString& text) const {
    if (n < 0)
        return {};
    const int count = CountElements(line);
    if (count > n) {
        int start = 0, length = 0;
        Find(line, n, start, length);
        // The text goes in as given, with no quotes added, so a delimiter in it would split it
        // into further elements.
        return line.left(start) + text + line.mid(start + length);
    }
    // Pads with delimiters up to element n. For a,b and n = 4 the count is 2, so 4 - 2 + 1 = 3
    // delimiters are added and the line becomes a,b,,,text.
    return line + QString(n - count + 1, QLatin1Char(m_cDelimiter)) + text;
}

QString CCSVFile::SetElement(const QString& line, int n, const char* text) const {
    return SetElement(line, n, text ? QString::fromUtf8(text) : QString());
}

// The reference points into the list and is good only until the list changes.
const QString& CCSVFile::RowOf(int row) const {
    if (row < 0 || row >= size())
        throw std::out_of_range("row outside the file");
    return at(row);
}

void CCSVFile::Find(int row, int n, int& start, int& length) const {
    Find(RowOf(row), n, start, length);
}

QString CCSVFile::GetElement(int row, int n, BOOL stripQuotes) const {
    // A negative row reads as an empty line instead of throwing; a row past the end still throws.
    if (row < 0)
        return GetElement(QString(), n, stripQuotes);
    return GetElement(RowOf(row), n, stripQuotes);
}

int CCSVFile::CountElements(int row) const {
    return CountElements(RowOf(row));
}

void CCSVFile::SetElement(int row, int n, const QString& text) {
    // Checked before the row is touched: the line version returns an empty string for a negative
    // n, and storing that would wipe the row.
    if (n < 0)
        return;
    if (row < 0)
        throw std::out_of_range("negative row");
    // Writing to row 5 of a two-row file appends four empty rows, making six.
    while (size() <= row)
        append(QString());
    (*this)[row] = SetElement(at(row), n, text);
}

void CCSVFile::SetElement(int row, int n, const char* text) {
    SetElement(row, n, text ? QString::fromUtf8(text) : QString());
}

void CCSVFile::SetElement(int row, int n, int value) {
    SetElement(row, n, QString::number(value));
}

void CCSVFile::SetElement(int row, int n, float value) {
    SetElement(row, n, QString::fromLatin1(parsova::format("%.10f", double(value))));
}

float CCSVFile::GetValue(int row, int n) const {
    // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough for
    // the conversion to read them.
    return float(parsova::toDouble(GetElement(row, n, FALSE).toUtf8().constData()));
}

int CCSVFile::CalcMaxElements() const {
    int most = 0;
    for (const QString& line : *this)
        most = std::max(most, CountElements(line));
    return most;
}

// Reads each row's number once, then repeatedly moves the chosen row from remaining to sorted. The
// second argument is ignored. For the values 3, 1, 2 the first pass takes row 1, leaving rows 0
// and 2; the next takes row 2, then row 0. The time grows with the square of the number of rows.
BOOL CCSVFile::Sort(int column, int) {
    const qsizetype rows = size();
    QList<float> values;
    values.reserve(rows);
    for (int row = 0; row < rows; ++row)
        values.append(GetValue(row, column));
    QList<qsizetype> remaining;
    for (qsizetype row = 0; row < rows; ++row)
        remaining.append(row);
    QStringList sorted;
    sorted.reserve(rows);
    while (!remaining.isEmpty()) {
        float best = -1.0f;
        qsizetype pick = 0;
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            const float value = values[remaining[i]];
            if (value < best || best < 0.0f) {
                best = value;
                pick = i;
            }
        }
        // pick is a place in remaining, not a row number, so it has to go through remaining to
        // find the line.
        sorted.append(at(remaining[pick]));
        remaining.removeAt(pick);
    }
    // Compared before the move below, which leaves sorted without its contents.
    const bool same = sorted.size() == rows;
    QStringList::operator=(std::move(sorted));
    return same ? TRUE : FALSE;
}
