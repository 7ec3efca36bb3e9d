#pragma once
// The settings listing of a settings document on paper and on the clipboard: the heading, the
// margin arithmetic of the target rectangle and the search for the largest font that fits.
#include "platform/WinTypes.h"
#include <QString>

class QPainter;
class CPrintHeader;

namespace CCfgDocPrint {

// A rectangle in page units with y upwards (top above bottom).
struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// "INSPECTION SETTINGS", " for " and the path when there is one, a line feed, the listing.
QString BuildText(const QString& pathName, const QString& listing);
// The page rectangle moved by the header's four margins.
PageRect TargetRect(const PageRect& page, const CPrintHeader& header);
// Draws text in the largest "Courier New" height from 49 down to 1 whose extent is narrower than
// 95 % of the target and lower than it; 0 when drawn, 1 when no height fits (nothing is drawn).
// The painter's coordinates are the page's; the rectangle's y direction is taken as it stands.
int DrawFitted(QPainter& painter, const PageRect& target, const QString& text);
// The listing with every line feed made a carriage return and line feed.
QByteArray ClipboardText(const QString& listing);

} // namespace CCfgDocPrint
