/*
 * Finds grooves in A-scan data and keeps a table that sets their distances beside given depths.
 * buildProfile averages an area into one value per sample, and collectGrooves turns level
 * crossings of that profile into positions and peaks. The table is a vector of rows with text
 * cells: insertPosition and compare place distances in it, and distanceList gives them back in the
 * comma-separated form compare splits. writeTable and readTable carry the rows to XML and back,
 * relying on escapeXml and unescapeXml being inverses.
 */
#include "TofdGrooveRules.h"

#include "parsova/CXMLFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tofdgroove {

namespace {

// Reads the leading number and ignores what follows, so "12.5 mm" gives 12.5; text without a
// number gives 0.
float number(const QString& text) {
    return float(std::atof(text.trimmed().toUtf8().constData()));
}

} // namespace

// The area is clipped to the data, with right and bottom exclusive. Entry 0 of the profile is the
// clipped top, so that offset must be added to get a sample number.
std::vector<int8_t> buildProfile(const int8_t* data, int n, int ascans, WinRect area) {
    std::vector<int8_t> profile;
    if (!data || n <= 0 || ascans <= 0)
        return profile;
    const LONG left = std::max<LONG>(0, area.left), right = std::min<LONG>(ascans, area.right);
    const LONG top = std::max<LONG>(0, area.top), bottom = std::min<LONG>(n, area.bottom);
    if (right <= left || bottom <= top)
        return profile;
    profile.resize(size_t(bottom - top));
    const int64_t width = right - left;
    for (LONG s = top; s < bottom; ++s) {
        int64_t sum = 0;
        for (LONG a = left; a < right; ++a)
            sum += data[int64_t(a) * n + s];
        // The mean of int8 values fits an int8 again; the division drops the fraction toward zero,
        // so -7 over 2 A-scans gives -3.
        profile[size_t(s - top)] = int8_t(sum / width);
    }
    return profile;
}

// Level 50 gives the thresholds 63 and -64; mode 1 looks for positive grooves only and mode 2 for
// negative ones only. With start 100, the profile 10, 70, 90, 40, -80 gives a groove at 101 with
// peak 90 and one at 104 with peak -80.
std::vector<Groove> collectGrooves(const std::vector<int8_t>& profile, int start, int mode, int level) {
    std::vector<Groove> grooves;
    const int P = level * 127 / 100;
    const int Q = level * (-128) / 100;
    int previous = 0;
    const size_t len = profile.size();
    for (size_t i = 0; i < len; ++i) {
        const int v = profile[i];
        const bool up = mode != 2 && v >= P && previous < P;
        const bool down = mode != 1 && v <= Q && previous > Q;
        if (up || down) {
            int peak = v;
            // This only looks ahead for the peak. The outer loop still visits the same samples,
            // and the test on the previous value keeps them from counting as new grooves.
            for (size_t j = i; j < len; ++j) {
                const int w = profile[j];
                if (up ? w < P : w > Q)
                    break;
                peak = up ? std::max(peak, w) : std::min(peak, w);
            }
            grooves.push_back({start + int(i), peak});
        }
        previous = v;
    }
    return grooves;
}

float roundDistance(float value) {
    // Adding 0.49 rather than 0.5 sends an exact half down: 2.25 becomes 2.2, while 2.26 becomes
    // 2.3.
    return float(int(value * 10.0f + 0.49f)) / 10.0f;
}

QString distanceList(const std::vector<Row>& rows) {
    QString list;
    for (const Row& r : rows)
        list += r.distance + QLatin1Char(',');
    // One replacement pass can leave pairs behind, as four commas become two, so it repeats until
    // none is left.
    while (list.contains(QLatin1String(",,")))
        list.replace(QLatin1String(",,"), QLatin1String(","));
    qsizetype a = 0, b = list.size();
    auto trim = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };
    while (a < b && trim(list.at(a)))
        ++a;
    while (b > a && trim(list.at(b - 1)))
        --b;
    return list.mid(a, b - a);
}

// Walking backwards leaves the first row with a larger distance: for distances 2, none and 5, a
// new 3 goes to index 2. Rows without a distance are skipped, and -1 means that the distance is
// already there.
int insertPosition(const std::vector<Row>& rows, float d) {
    int at = int(rows.size());
    for (int r = int(rows.size()) - 1; r >= 0; --r) {
        if (rows[size_t(r)].distance.trimmed().isEmpty())
            continue;
        const float x = number(rows[size_t(r)].distance);
        if (x == d)
            return -1;
        if (x > d)
            at = r;
    }
    return at;
}

void compare(std::vector<Row>& rows, const QString& list) {
    for (const QString& token : list.split(QLatin1Char(','))) {
        const float d = number(token);
        float best = 10000.0f;
        size_t row = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const float diff = d - (rows[r].depth.trimmed().isEmpty() ? 0.0f : number(rows[r].depth));
            if (std::fabs(diff) < std::fabs(best)) {
                best = diff;
                row = r;
            }
        }
        // A distance above the nearest depth goes after that row, otherwise before it. With depths
        // 5 and 10, the list "5.4,7" puts 5.4 in the first row, and 7, being 2 away, gets a row
        // between them. The limit to the row count matters for an empty table, where this is 1.
        const size_t beside = best > 0 ? row + 1 : row;
        if (!rows.empty() && std::fabs(best) <= 1.0f) {
            if (rows[row].distance.isEmpty()) {
                rows[row].distance = token;
            } else {
                // The matched row holds a distance already: a matched row of its own beside it.
                Row twin{rows[row].range, rows[row].depth, token};
                rows.insert(rows.begin() + std::ptrdiff_t(std::min(beside, rows.size())), twin);
            }
            continue;
        }
        rows.insert(rows.begin() + std::ptrdiff_t(std::min(beside, rows.size())), Row{{}, {}, token});
    }
}

quintptr rowColour(const Row& row) {
    return (!row.distance.isEmpty() && row.depth.isEmpty()) ? kUnmatchedColour : 0;
}

QString escapeXml(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeXml(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last: done first, it would turn "&amp;lt;" into "&lt;" and then into "<"
    // instead of the original text.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

void writeTable(CXMLFile& file, const std::vector<Row>& rows, bool geometry) {
    file.AddSmart("<GrooveTable>");
    for (const Row& r : rows) {
        if (geometry && r.distance.trimmed().isEmpty())
            continue;
        // The byte arrays are named because the pointers passed below must outlive this line.
        const QByteArray range = geometry ? QByteArray() : escapeXml(r.range).toUtf8();
        const QByteArray depth = geometry ? QByteArray() : escapeXml(r.depth).toUtf8();
        file.AddSmart("<GrooveEntry>");
        file.AddSmart("<Range>%s</Range>", range.constData());
        file.AddSmart("<Depth>%s</Depth>", depth.constData());
        file.AddSmart("<Distance>%s</Distance>", escapeXml(r.distance).toUtf8().constData());
        file.AddSmart("</GrooveEntry>");
    }
    file.AddSmart("</GrooveTable>");
}

bool readTable(CXMLFile& file, std::vector<Row>& rows, bool geometry) {
    file.SetIndex(0);
    QString table;
    if (!file.FindTagOuter("GrooveTable", table))
        return false;
    // Cleared only once a table is found, so a failed read leaves the caller's rows as they were.
    rows.clear();
    CXMLFile inside(table.toUtf8().constData());
    QString entry;
    while (inside.FindTagOuter("GrooveEntry", entry)) {
        // Each entry on its own: a missing or self-closing inner element reads as empty.
        CXMLFile one(entry.toUtf8().constData());
        auto cell = [&one](const char* name) {
            // Each search starts from the top again, so the elements may come in any order.
            one.SetIndex(0);
            QString inner;
            if (!one.FindTagInner(name, inner))
                return QString();
            return unescapeXml(inner);
        };
        Row r{cell("Range"), cell("Depth"), cell("Distance")};
        if (geometry) {
            if (r.distance.isEmpty())
                continue;
            r.range.clear();
            r.depth.clear();
        }
        rows.push_back(r);
    }
    return true;
}

} // namespace tofdgroove
