/*
 * Shows a colour as a swatch, or as text while it equals the default, and lets the user change it.
 * A left click goes through Pick and the dialog, a right click goes back to the default; both
 * store through SetColor and compare with the colour held before. SetColor itself sends no signal,
 * so setting the colour from code does not come back as colourChanged.
 */
#include "CColorButton.h"

#include "CDlgCustomColor.h"

#include "platform/ColorRef.h"
#include "platform/MessageBox.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent), m_title(QStringLiteral("Colour")) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

void CColorButton::SetColor(COLORREF colour) {
    // With a default of 0xFF000000 that value is kept whole, while 0xFF0000FF becomes 0x000000FF.
    // SetDefaultColor therefore has to come before a SetColor to such a default.
    if (!m_hasDefault || colour != m_default)
        colour &= 0x00FFFFFF;
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void CColorButton::SetDefaultColor(COLORREF colour, const QString& text) {
    m_hasDefault = true;
    m_default = colour;
    m_defaultText = text;
    setToolTip(QStringLiteral("Click to choose a colour, right-click for %1").arg(text));
    update();
}

void CColorButton::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_hasDefault || !isEnabled()) {
        QPushButton::contextMenuEvent(event);
        return;
    }
    const COLORREF before = m_colour;
    SetColor(m_default);
    if (m_colour != before)
        emit colourChanged(m_colour);
}

BOOL CColorButton::Pick() {
    CDlgCustomColor dlg(m_colour & 0x00FFFFFF, window());
    dlg.SetTitle(m_title);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const COLORREF before = m_colour;
    SetColor(dlg.GetColor());
    if (m_colour != before)
        emit colourChanged(m_colour);
    // TRUE means the dialog was accepted, even if the same colour was chosen and no signal went
    // out.
    return TRUE;
}

QSize CColorButton::sizeHint() const {
    return QSize(36, QPushButton::sizeHint().height());
}

void CColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    if (m_hasDefault && m_colour == m_default) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter, m_defaultText);
        return;
    }
    // The colour fills the button's face inside a thin dark frame; grey when disabled.
    const QRect face = rect().adjusted(5, 5, -6, -6);
    p.fillRect(face, isEnabled() ? colorRefToQColor(m_colour) : palette().color(QPalette::Disabled, QPalette::Button));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // The outline reaches one pixel past the rectangle at right and bottom, so the -6 above leaves
    // 5 pixels on every side.
    p.drawRect(face);
}
