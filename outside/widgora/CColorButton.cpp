#include "CColorButton.h"

#include "CDlgCustomColor.h"

#include "platform/ColorRef.h"
#include "platform/MessageBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent), m_title(QStringLiteral("Colour")) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Pick(); });
}

void CColorButton::SetColor(COLORREF colour) {
    colour &= 0x00FFFFFF;
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

BOOL CColorButton::Pick() {
    CDlgCustomColor dlg(m_colour, window());
    dlg.SetTitle(m_title);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    const COLORREF before = m_colour;
    SetColor(dlg.GetColor());
    if (m_colour != before)
        emit colourChanged(m_colour);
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
    // The colour fills the button's face inside a thin dark frame; grey when disabled.
    const QRect face = rect().adjusted(5, 5, -6, -6);
    p.fillRect(face, isEnabled() ? colorRefToQColor(m_colour) : palette().color(QPalette::Disabled, QPalette::Button));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawRect(face);
}
