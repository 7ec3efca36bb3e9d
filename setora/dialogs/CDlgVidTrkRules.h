#pragma once
// The video tracking dialog's rules apart from its window: the check of a tracking window, where the
// camera picture lies in its area, where the tracked point and the markers fall on the picture, the
// window a rubber band stands for, and the full-screen window of Reset.
#include "platform/WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace VidTrkRules {

constexpr int kImageWidth = 768;
constexpr int kImageHeight = 576;
// The position the tracker reports while it sees no target.
constexpr LONG kNoTarget = 1023;

// The largest multiple of block (below 1 counts as 1) not above limit.
int largestMultiple(int block, int limit);
// The message a tracking window fails with, empty when it passes: the sums within the image, the
// widths within the largest multiple of the block size (576 wide when square), the starts not
// negative and the widths at least one block.
QString validate(short startX, short widthX, short startY, short widthY, short block, BOOL square);

// The picture for a w x h tracking window inside area: stretched to the area keeping the window's
// shape (square: the area's smaller side), or half the window's size without stretch; centred.
QRect pictureRect(const QRect& area, int w, int h, bool stretch, bool square);
// TRUE when the tracked point (camera pixels relative to the window) lies in the w x h window.
bool inWindow(LONG x, LONG y, int w, int h);
// The tracked point on a picture of that size.
QPoint crossHair(LONG x, LONG y, QSize picture, int w, int h);
// A marker at (pixX, pixY) in blocks on a picture of that size.
QPoint markerPoint(float pixX, float pixY, int block, QSize picture, int w, int h);

struct Window {
    short startX, widthX, startY, widthY;
    bool operator==(const Window&) const = default;
};
// The window a band drawn on the picture (picture co-ordinates) stands for within the current
// window (camera pixels); square bands give the height of their width.
Window fromBand(const QRect& band, QSize picture, const QRect& window, bool square);
// Reset: the full camera image, 576 x 576 in the middle when square.
Window fullScreen(bool square);

// The read-outs: "???" while no target is seen, else "%ld" for X and Y and "%d %" for the level.
QString positionText(LONG v, bool target);
QString levelText(int level, bool target);

} // namespace VidTrkRules
