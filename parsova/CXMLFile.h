#pragma once
// CXMLFile: a small line-based XML writer and reader on a text file. It writes one element per line,
// indented by the nesting of what it wrote before, and reads by walking tags from a cursor, giving the
// inner text or the whole text of named elements. It is no general parser: a tag never spans lines,
// attributes are part of the tag text and entities are not decoded. The cursor holds the line in its
// high 16 bits and the column in its low 16 bits, so files of more than 65,535 lines or lines of more
// than 65,535 characters are refused.
#include "CTextFile.h"

#include <cstdint>

class CXMLFile : public CTextFile {
public:
    static constexpr int kMaxLines = 65535;
    static constexpr int kMaxLineLength = 65535;

    // A new document holding the prolog line <?xml version="1.0" ?>.
    CXMLFile();
    // Reads the one text given (line 0, taken as it is).
    explicit CXMLFile(const char* text);

    // Loads the file; TRUE only when it loaded, fits the cursor and holds a prolog tag ("?xml ver").
    // The cursor goes back to the start.
    BOOL Load(const char* path) override;

    // Appends the formatted line indented two blanks per element still open, and returns its index;
    // the tags of the format (not of the formatted text) open or close elements.
    int AddSmart(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Inserts the formatted line at index, indented like the line before it (line 0 for index 0 or
    // 1). An index outside the document throws std::invalid_argument.
    void InsertSmart(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // The next tag from the cursor (its text after "<" up to ">", lower case); the cursor moves past
    // it. FALSE, with the cursor at the end, when no tag is left.
    BOOL ParseTag(QString& tag);
    // Moves past the next tag whose text equals name (any case; a "/" in name is removed first).
    BOOL FindTag(const char* name);
    // The text from the cursor up to the next "<", lines joined, trimmed; the cursor stops at "<".
    QString ParseInner();
    // The inner text of the next element called name (FindTagInner2: a tag beginning with name).
    BOOL FindTagInner(const char* name, QString& inner);
    BOOL FindTagInner2(const char* name, QString& inner);
    // The whole text of the next element called name, from its opening to its closing tag.
    BOOL FindTagOuter(const char* name, QString& outer);
    BOOL FindTagOuter2(const char* name, QString& outer);
    // The number in the n-th element called name, counted from the start (a negative n: the next one
    // after the cursor); 0 when there is none.
    float GetValue(const char* name, int n);
    float GetValue2(const char* name, int n);
    // The inner text of the n-th element called name from the start; empty when none or n < 0.
    QString GetInner(const char* name, int n);
    QString GetInner2(const char* name, int n);

    DWORD GetIndex() const { return m_nIndex; }
    void SetIndex(DWORD index) { m_nIndex = index; }
    int GetLevel() const { return m_nLevel; }

    // The net number of elements the text opens: each "<" counts +1, or -1 before "/".
    static int CountTags(const char* text);

protected:
    int m_bSingleText = 0;
    DWORD m_nIndex = 0;
    int m_nLevel = 0;

private:
    int line() const { return int(m_nIndex >> 16); }
    int column() const { return int(m_nIndex & 0xFFFF); }
    void setCursor(int line, int column) { m_nIndex = (DWORD(line) << 16) | DWORD(column & 0xFFFF); }
    void toEnd();
    BOOL findTag(const QString& name, bool prefix);
    BOOL findInner(const char* name, QString& inner, bool prefix);
    BOOL findOuter(const char* name, QString& outer, bool prefix);
    float value(const char* name, int n, bool prefix);
    QString innerAt(const char* name, int n, bool prefix);
};
