#pragma once
// The settings listing of a settings document on paper and on the clipboard: the heading, the
// margin arithmetic of the target rectangle, and the listing cut into pages at a readable size.
#include "platform/WinTypes.h"
#include <QList>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class CPrintHeader;

namespace CCfgDocPrint {

// A rectangle in page units (0.1 mm when printing), top and bottom in either order.
struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// "INSPECTION SETTINGS", " for " and the path when there is one, a line feed, the listing.
QString BuildText(const QString& pathName, const QString& listing);
// The page rectangle moved by the header's four margins.
PageRect TargetRect(const PageRect& page, const CPrintHeader& header);

// The listing's text height in page units: 3.2 mm, what a settings sheet is read at.
constexpr int kTextHeight = 32;
// The fixed-pitch font of the listing at a height in page units.
QFont ListingFont(int height = kTextHeight);
// The text cut into pages that fit the target at kTextHeight, in reading order: a line wider than
// 95 % of the target is wrapped, and each page keeps its last line for the page number. Empty
// when the target cannot hold one line.
QList<QStringList> Paginate(const PageRect& target, const QString& text);
// Draws one page's lines upright from the target's top left (whatever the painter's y direction),
// and "Page n of m" at its foot when there are several pages.
void DrawPage(QPainter& painter, const PageRect& target, const QStringList& lines, int page, int pages);
// The listing in UTF-8 (units such as µs and ° kept) with every line feed made a carriage
// return and line feed.
QByteArray ClipboardText(const QString& listing);

} // namespace CCfgDocPrint
