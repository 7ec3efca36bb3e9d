/*
 * Supplies the thumbnail browser with its file order, log text, cell arithmetic and shared
 * colours. Columns feeds both Rows and HitTest, so all three must be given the same cell width and
 * column count. Only MergePalette changes data of its caller.
 */
#include "BrowseRules.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace browse {

QStringList ListFolder(const QString& folder) {
    QDir dir(folder);
    // Qt takes an empty path for the current directory, so it is refused first.
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable())
        return {};
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    // The names' own order, whatever the file system lists first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Compares UTF-8 bytes, so upper-case ASCII letters sort before lower-case ones, whatever
        // the locale.
        return a.toUtf8() < b.toUtf8();
    });
    return names;
}

Outcome Classify(const char* message) {
    if (!message)
        return Outcome::Loaded;
    // The search is case-sensitive.
    return std::strstr(message, "support") ? Outcome::Unsupported : Outcome::Error;
}

QString LogStatus(const char* message) {
    if (!message)
        return QStringLiteral("Ok");
    const QString text = QString::fromUtf8(message);
    const qsizetype dash = text.indexOf(QLatin1String(" - "));
    return dash > 0 ? text.left(dash) : text;
}

QString LogLine(const QString& fileName, const QString& status) {
    return fileName.leftJustified(44, QLatin1Char(' ')) + QLatin1Char(' ') + status + QLatin1Char('\n');
}

int Columns(int clientWidth, int cellWidth) {
    return cellWidth > 0 ? std::max(1, clientWidth / cellWidth) : 1;
}

int Rows(int count, int columns) {
    // Rounds up: 7 items in 3 columns need 3 rows.
    return columns > 0 && count > 0 ? (count + columns - 1) / columns : 0;
}

int HitTest(QPoint point, int scrollY, int cellWidth, int cellHeight, int columns, int count) {
    if (cellWidth <= 0 || cellHeight <= 0 || point.x() < 0 || point.y() + scrollY < 0)
        return -1;
    const int column = point.x() / cellWidth;
    // Without this test the blank strip right of the last column would hit the first item of the
    // next row.
    if (column >= columns)
        return -1;
    const int row = (point.y() + scrollY) / cellHeight;
    // Computed in 64 bits, so a far scroll position cannot overflow.
    const long long index = static_cast<long long>(row) * columns + column;
    return index < count ? int(index) : -1;
}

void MergePalette(std::vector<PaletteEntry>& palette, const RGBQUAD* table, int count) {
    if (!table)
        return;
    const auto key = [](BYTE r, BYTE g, BYTE b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; };
    std::unordered_set<uint32_t> held;
    held.reserve(palette.size() + size_t(std::max(count, 0)));
    for (const PaletteEntry& e : palette)
        held.insert(key(e.red, e.green, e.blue));
    for (int i = 0; i < count && palette.size() < kMaxPaletteEntries; ++i) {
        // The insertion fails for a colour already held, which also drops repeats within the table
        // itself.
        if (held.insert(key(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue)).second)
            palette.push_back({table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
    }
}

} // namespace browse
