#pragma once
// CCSVFile: delimited fields on the lines of a text file: row = line, column = element (both from
// 0). An element may hold the delimiter inside one double-quoted run. Row forms given a row that does
// not exist throw std::out_of_range; no array is read or written out of range.
#include "parsova/CTextFile.h"

class CCSVFile : public CTextFile {
public:
    CCSVFile() = default;

    char GetDelimiter() const { return m_cDelimiter; }
    void SetDelimiter(char delimiter) { m_cDelimiter = delimiter; }

    // Where element n of line starts and how long it is; a missing element answers start 0, length 0.
    void Find(const QString& line, int n, int& start, int& length) const;
    // The text of element n (every double quote removed with stripQuotes); empty when it is missing.
    QString GetElement(const QString& line, int n, BOOL stripQuotes) const;
    // 1 + the delimiters outside quotes, every double quote toggling in and out; an empty line counts 1.
    int CountElements(const QString& line) const;
    // A copy of line with element n replaced by text, delimiters appended when the line has fewer
    // elements; a negative n gives an empty line and a null text counts as empty.
    QString SetElement(const QString& line, int n, const char* text) const;
    QString SetElement(const QString& line, int n, const QString& text) const;

    void Find(int row, int n, int& start, int& length) const;
    // A negative row reads from an empty line; a row past the end throws.
    QString GetElement(int row, int n, BOOL stripQuotes) const;
    int CountElements(int row) const;
    // Sets element n of a row, adding empty rows up to it as needed; nothing for a negative n, and a
    // negative row throws. Integers are written with "%d", floats with "%.10f" (C locale).
    void SetElement(int row, int n, const char* text);
    void SetElement(int row, int n, const QString& text);
    void SetElement(int row, int n, int value);
    void SetElement(int row, int n, float value);
    // The C run-time number conversion of the element as it stands (quotes kept): 0 for no number.
    virtual float GetValue(int row, int n) const;
    // The largest element count of all rows (0 without rows).
    int CalcMaxElements() const;
    // Orders the rows by their value in column: each pick takes the smallest value of the remaining
    // rows, the first of equal values, except that a negative value is always passed over for the next
    // row. The second argument has no effect. TRUE when the row count is unchanged.
    BOOL Sort(int column, int unused = 0);

protected:
    char m_cDelimiter = ',';

private:
    const QString& RowOf(int row) const;
};
