#pragma once
// COLORREF (0x00BBGGRR) to and from Qt's colours. The high byte is ignored when converting.
#include "platform/WinTypes.h"

#include <QColor>
#include <QRgb>

inline QColor colorRefToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline QRgb colorRefToQRgb(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF qColorToColorRef(const QColor& c) {
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}
inline COLORREF qRgbToColorRef(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}
