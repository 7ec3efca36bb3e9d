/*
 * Paints the selected weld kind centred in the widget, asking a supplied function for the kind at
 * every paint rather than storing it.
 */
#include "CWeldDiagram.h"

#include "CCfgWeldRules.h"
#include "WeldPicture.h"

#include <QPainter>

CWeldDiagram::CWeldDiagram(std::function<int()> kind, QWidget* parent)
    : QWidget(parent), m_kind(std::move(kind)) {
    setMinimumSize(WeldPicture::kWidth + 8, WeldPicture::kHeight + 8);
}

void CWeldDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    // An empty function counts as no kind, which leaves only the button face.
    const int kind = m_kind ? m_kind() : -1;
    if (!WeldRules::IsKind(kind))
        return;
    const QRectF picture((width() - WeldPicture::kWidth) / 2, (height() - WeldPicture::kHeight) / 2,
                         WeldPicture::kWidth, WeldPicture::kHeight);
    WeldPicture::draw(p, picture, kind, face);
}
