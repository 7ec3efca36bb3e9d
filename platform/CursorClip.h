#pragma once
// The mouse pointer as the Windows code drives it: a confinement rectangle (ClipCursor), the window
// holding the mouse capture and warping the pointer. Confinement uses pointer barriers on an X11
// display; elsewhere it is only remembered and warps are kept inside it.
#include <QPoint>
#include <QRect>

class QWidget;

namespace cursorclip {
// Confines the pointer to rect (screen coordinates, right and bottom outside), or frees it with
// null. Answers whether the display enforces the confinement.
bool clipCursor(const QRect* rect);
// The current confinement, or a null rectangle when the pointer is free.
QRect getClipCursor();

QPoint getCursorPos();
// Moves the pointer (kept inside the confinement); false when the display does not allow it.
bool setCursorPos(const QPoint& pos);

QWidget* getCapture();
void setCapture(QWidget* window);
void releaseCapture();
} // namespace cursorclip
