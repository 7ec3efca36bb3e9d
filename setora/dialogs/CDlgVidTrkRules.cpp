/*
 * Pure arithmetic and text for the tracking dialog, with no state kept between calls. Two scales
 * meet here: camera pixels, in which tracking windows are measured, and picture pixels, in which
 * the image is drawn. pictureRect fixes the picture's size, crossHair and markerPoint scale camera
 * positions onto it, and fromBand goes the opposite way, adding the current window's origin.
 */
#include "CDlgVidTrkRules.h"

#include <algorithm>

namespace VidTrkRules {

int largestMultiple(int block, int limit) {
    const int b = std::max(block, 1);
    return (limit / b) * b;
}

// Checks run in order and the first failure supplies the message, so the sums are reported before
// negative starts or widths below one block. The shorts are added as int, so the sums cannot
// overflow.
QString validate(short startX, short widthX, short startY, short widthY, short block, BOOL square) {
    const int b = std::max<int>(block, 1);
    if (startX + widthX > kImageWidth)
        return QStringLiteral("The sum of the horizontal start and width must be less than %1")
            .arg(kImageWidth);
    if (startY + widthY > kImageHeight)
        return QStringLiteral("The sum of the vertical start and height must be less than %1")
            .arg(kImageHeight);
    // A square window cannot be wider than the image is high. With block 50 the limit is 550 when
    // square, otherwise 750.
    const int maxX = largestMultiple(b, square ? kImageHeight : kImageWidth);
    if (widthX > maxX)
        return QStringLiteral("The horizontal width must be less than %1").arg(maxX);
    const int maxY = largestMultiple(b, kImageHeight);
    if (widthY > maxY)
        return QStringLiteral("The vertical height must be less than %1").arg(maxY);
    if (startX < 0)
        return QStringLiteral("The horizontal start must not be negative");
    if (startY < 0)
        return QStringLiteral("The vertical start must not be negative");
    if (widthX < b)
        return QStringLiteral("The horizontal width must be at least %1").arg(b);
    if (widthY < b)
        return QStringLiteral("The vertical height must be at least %1").arg(b);
    return {};
}

QRect pictureRect(const QRect& area, int w, int h, bool stretch, bool square) {
    const int W = area.width();
    const int H = area.height();
    int pw = 0, ph = 0;
    // Without a usable window size the picture fills the area, which also keeps the divisions
    // below from dividing by zero.
    if (w <= 0 || h <= 0) {
        pw = W;
        ph = H;
    } else if (stretch) {
        if (square) {
            pw = ph = std::min(W, H);
        } else {
            // Fit to the width first, then to the height if that is too tall: a 768 x 576 window
            // in a 400 x 200 area gives 400 x 300, then 266 x 200.
            pw = W;
            ph = int(qint64(W) * h / w);
            if (ph >= H) {
                ph = H;
                pw = int(qint64(w) * H / h);
            }
        }
    } else {
        ph = h / 2;
        pw = square ? h / 2 : w / 2;
    }
    return QRect(area.left() + (W - pw) / 2, area.top() + (H - ph) / 2, pw, ph);
}

// The upper limits are exclusive. kNoTarget falls outside any window that passes validate.
bool inWindow(LONG x, LONG y, int w, int h) {
    return x >= 0 && y >= 0 && x < w && y < h;
}

QPoint crossHair(LONG x, LONG y, QSize picture, int w, int h) {
    if (w <= 0 || h <= 0)
        return {};
    return QPoint(int(qint64(x) * picture.width() / w), int(qint64(y) * picture.height() / h));
}

QPoint markerPoint(float pixX, float pixY, int block, QSize picture, int w, int h) {
    if (w <= 0 || h <= 0)
        return {};
    // Blocks become camera pixels before scaling: 10.5 blocks of 16 are pixel 168, drawn at 84
    // when a 768 wide window is shown 384 wide.
    const int b = std::max(block, 1);
    return QPoint(int(double(pixX) * b * picture.width() / w), int(double(pixY) * b * picture.height() / h));
}

Window fromBand(const QRect& band, QSize picture, const QRect& window, bool square) {
    const int W = std::max(picture.width(), 1);
    const int H = std::max(picture.height(), 1);
    // A band dragged up or left has negative sizes; normalized() turns it round. The far edges use
    // left + width because QRect::right() is one less.
    const QRect r = band.normalized();
    const int x0 = std::clamp(r.left(), 0, W);
    const int x1 = std::clamp(r.left() + r.width(), 0, W);
    const int y0 = std::clamp(r.top(), 0, H);
    const int y1 = std::clamp(r.top() + r.height(), 0, H);
    const int w = window.width();
    const int h = window.height();
    // With a 200 wide picture of a 400 wide window starting at 100, a band from 50 to 150 gives
    // start 200 and width 200. Nothing is rounded to the block size here.
    const int left = x0 * w / W + window.left();
    const int right = x1 * w / W + window.left();
    const int top = y0 * h / H + window.top();
    const int bottom = y1 * h / H + window.top();
    const short widthX = short(right - left);
    return {short(left), widthX, short(top), square ? widthX : short(bottom - top)};
}

Window fullScreen(bool square) {
    // 96 is (768 - 576) / 2, which centres the square horizontally.
    if (square)
        return {96, 576, 0, 576};
    return {0, 768, 0, 576};
}

QString positionText(LONG v, bool target) {
    return target ? QString::number(v) : QStringLiteral("???");
}

QString levelText(int level, bool target) {
    return target ? QStringLiteral("%1 %").arg(level) : QStringLiteral("???");
}

} // namespace VidTrkRules
