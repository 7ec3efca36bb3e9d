/*
 * Writes indented XML lines and reads them back by moving one shared cursor through the text. The
 * find functions build on ParseTag, which steps past a tag, and ParseInner, which stops before the
 * next one, so each call continues where the last ended. Lookups by a non-negative index rewind
 * the cursor first and leave it at the place they reached, which disturbs a sequential read in
 * progress. The writer keeps its own nesting level, independent of the cursor.
 */
#include "CXMLFile.h"

#include "NumberText.h"

#include <cstdarg>
#include <cstdlib>
#include <stdexcept>

namespace {

QString lookupName(const char* name) {
    // Lower case here matches the lower-cased text ParseTag returns. Dropping the slash means
    // "/Item" and "item" look for the same tag.
    return QString::fromUtf8(name ? name : "").remove(QLatin1Char('/')).toLower();
}

bool matches(const QString& tag, const QString& name, bool prefix) {
    // Attributes belong to the tag text, so an exact "item" misses a tag with attributes, while
    // the prefix form finds it but also accepts "items".
    return prefix ? tag.startsWith(name) : tag == name;
}

QString closing(const QString& name) {
    return QStringLiteral("/") + name;
}

} // namespace

CXMLFile::CXMLFile() {
    append(QStringLiteral("<?xml version=\"1.0\" ?>"));
}

CXMLFile::CXMLFile(const char* text) : m_bSingleText(1) {
    append(QString::fromUtf8(text ? text : ""));
}

BOOL CXMLFile::Load(const char* path) {
    m_nIndex = 0;
    if (!CTextFile::Load(path))
        return FALSE;
    // Checked before any parsing, since the cursor has 16 bits for each part: a column of 65536
    // would wrap to 0. The loaded lines stay in the array after a refusal.
    if (size() > kMaxLines)
        return FALSE;
    for (const QString& l : *this)
        if (l.size() > kMaxLineLength)
            return FALSE;
    QString tag;
    bool prolog = false;
    while (!prolog && ParseTag(tag))
        prolog = tag.contains(QLatin1String("?xml ver"));
    m_nIndex = 0;
    return prolog ? TRUE : FALSE;
}

int CXMLFile::CountTags(const char* text) {
    QString t = QString::fromUtf8(text ? text : "");
    // Blanks go first so that a slash separated from its "<" is still seen as closing. "<a>"
    // counts 1, "</a>" -1 and "<a>5</a>" 0.
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    int n = 0;
    qsizetype at = t.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        n += (at + 1 < t.size() && t.at(at + 1) == QLatin1Char('/')) ? -1 : 1;
        const qsizetype end = t.indexOf(QLatin1Char('>'), at);
        if (end < 0)
            break;
        at = t.indexOf(QLatin1Char('<'), end);
    }
    return n;
}

int CXMLFile::AddSmart(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const QString text = QString::fromUtf8(parsova::formatList(format ? format : "", args));
    va_end(args);
    const int n = CountTags(format);
    // A net closing line lowers the level before it is indented, and a net opening line raises it
    // afterwards, so both tags of an element line up. At level 1, "<b>" gets two blanks and sets
    // level 2, "<c>5</c>" gets four, and "</b>" returns to level 1 with two.
    if (n < 0)
        m_nLevel += n;
    const QString line = QString(m_nLevel > 0 ? 2 * m_nLevel : 0, QLatin1Char(' ')) + text;
    append(line);
    if (n > 0)
        m_nLevel += n;
    return int(size()) - 1;
}

void CXMLFile::InsertSmart(int index, const char* format, ...) {
    if (index < 0 || index > size())
        throw std::invalid_argument("CXMLFile::InsertSmart: line index outside the document");
    va_list args;
    va_start(args, format);
    const QString text = QString::fromUtf8(parsova::formatList(format ? format : "", args));
    va_end(args);
    const QString& before = at(index <= 1 ? 0 : index - 1);
    qsizetype blanks = 0;
    while (blanks < before.size() && before.at(blanks) == QLatin1Char(' '))
        ++blanks;
    insert(index, QString(blanks, QLatin1Char(' ')) + text);
}

void CXMLFile::toEnd() {
    const int last = int(size()) - 1;
    // Parks the cursor at the end of the last line rather than past it, so lines appended later
    // can still be read from here.
    setCursor(std::max(0, last), last >= 0 ? int(at(last).size()) : 0);
}

BOOL CXMLFile::ParseTag(QString& tag) {
    // The cursor column applies to the first line alone; later lines are searched from column 0.
    for (int l = line(), c = column(); l < size(); ++l, c = 0) {
        const QString& text = at(l);
        const qsizetype open = text.indexOf(QLatin1Char('<'), c);
        if (open < 0)
            continue;
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        // Without a ">" the tag runs to the end of its line. For "  <Item>5" the tag is "item" and
        // the cursor moves to column 8, at the "5".
        const qsizetype end = close < 0 ? text.size() : close;
        tag = text.mid(open + 1, end - open - 1).toLower();
        setCursor(l, int(close < 0 ? text.size() : close + 1));
        return TRUE;
    }
    toEnd();
    return FALSE;
}

BOOL CXMLFile::findTag(const QString& name, bool prefix) {
    QString tag;
    while (ParseTag(tag))
        if (matches(tag, name, prefix))
            return TRUE;
    return FALSE;
}

BOOL CXMLFile::FindTag(const char* name) {
    return findTag(lookupName(name), false);
}

QString CXMLFile::ParseInner() {
    QString inner;
    for (int l = line(), c = column(); l < size(); ++l, c = 0) {
        const QString& text = at(l);
        const qsizetype open = text.indexOf(QLatin1Char('<'), c);
        if (open >= 0) {
            inner += text.mid(c, open - c);
            setCursor(l, int(open));
            return inner.trimmed();
        }
        // Lines are joined with no separator, so "ab" and "cd" on two lines give "abcd".
        inner += text.mid(c);
    }
    toEnd();
    return inner.trimmed();
}

BOOL CXMLFile::findInner(const char* name, QString& inner, bool prefix) {
    if (!findTag(lookupName(name), prefix))
        return FALSE;
    inner = ParseInner();
    return TRUE;
}

BOOL CXMLFile::FindTagInner(const char* name, QString& inner) {
    return findInner(name, inner, false);
}

BOOL CXMLFile::FindTagInner2(const char* name, QString& inner) {
    return findInner(name, inner, true);
}

BOOL CXMLFile::findOuter(const char* name, QString& outer, bool prefix) {
    const QString n = lookupName(name);
    // Counts open elements of the same name so that an inner closing tag does not end the search:
    // "<a><a>1</a></a>" takes the depth through 1, 2, 1 and 0. Tags come out in lower case and
    // text trimmed, so the result is not a verbatim copy. If the closing tag is missing, the
    // answer is FALSE and outer keeps the part collected.
    int depth = 0;
    for (;;) {
        if (depth > 0)
            outer += ParseInner();
        QString tag;
        if (!ParseTag(tag))
            return FALSE;
        if (matches(tag, n, prefix) && !tag.startsWith(QLatin1Char('/'))) {
            if (depth++ == 0)
                outer = QStringLiteral("<") + tag + QStringLiteral(">");
            else
                outer += QStringLiteral("<") + tag + QStringLiteral(">");
            continue;
        }
        if (depth == 0)
            continue;
        outer += QStringLiteral("<") + tag + QStringLiteral(">");
        if (matches(tag, closing(n), prefix) && --depth == 0)
            return TRUE;
    }
}

BOOL CXMLFile::FindTagOuter(const char* name, QString& outer) {
    return findOuter(name, outer, false);
}

BOOL CXMLFile::FindTagOuter2(const char* name, QString& outer) {
    return findOuter(name, outer, true);
}

float CXMLFile::value(const char* name, int n, bool prefix) {
    QString inner;
    // A negative index reads on from the cursor, so repeated calls walk through successive
    // elements. Otherwise n = 2 rewinds and passes three matches. Conversion stops at the first
    // character that is no part of a number, so "12 mm" gives 12.
    if (n < 0)
        return findInner(name, inner, prefix) ? float(std::atof(inner.toUtf8().constData())) : 0.0f;
    m_nIndex = 0;
    for (int k = 0; k <= n; ++k)
        if (!findInner(name, inner, prefix))
            return 0.0f;
    return float(std::atof(inner.toUtf8().constData()));
}

float CXMLFile::GetValue(const char* name, int n) {
    return value(name, n, false);
}

float CXMLFile::GetValue2(const char* name, int n) {
    return value(name, n, true);
}

QString CXMLFile::innerAt(const char* name, int n, bool prefix) {
    // Unlike the numeric lookup, a negative index finds nothing here and leaves the cursor alone.
    if (n < 0)
        return QString();
    m_nIndex = 0;
    QString inner;
    for (int k = 0; k <= n; ++k)
        if (!findInner(name, inner, prefix))
            return QString();
    return inner;
}

QString CXMLFile::GetInner(const char* name, int n) {
    return innerAt(name, n, false);
}

QString CXMLFile::GetInner2(const char* name, int n) {
    return innerAt(name, n, true);
}
