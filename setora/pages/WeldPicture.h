#pragma once
// The picture of a weld kind, drawn from the kind's own outline: the plate's cross-section in grey
// on both sides of the weld preparation, on a background, with the weld centre line.
#include <QColor>
#include <QRectF>

class QPainter;

namespace WeldPicture {

// The picture's own size, as the diagram shows it unscaled.
constexpr int kWidth = 120;
constexpr int kHeight = 90;

// Draws kind (0..18; nothing else is drawn) into rect on background.
void draw(QPainter& painter, const QRectF& rect, int kind, const QColor& background);

} // namespace WeldPicture
