#pragma once
// CColorButton: a push button that shows a colour and, when clicked, lets the operator pick another in
// the colour dialog (CDlgCustomColor). colourChanged is sent when a pick changes the colour.
#include "platform/WinTypes.h"

#include <QPushButton>

class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    COLORREF GetColor() const { return m_colour; }
    // Sets the colour (its high byte dropped, except for the default colour, which is kept whole).
    void SetColor(COLORREF colour);
    // A default colour (such as 0xFF000000, "automatic" or "none") shown as text instead of a swatch;
    // a right click puts the button back to it.
    void SetDefaultColor(COLORREF colour, const QString& text);
    // The colour dialog's title (default "Colour").
    void SetDialogTitle(const QString& title) { m_title = title; }
    // Opens the colour dialog; TRUE when a colour was chosen.
    BOOL Pick();

    QSize sizeHint() const override;

signals:
    void colourChanged(COLORREF colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    COLORREF m_colour = 0;
    QString m_title;
    bool m_hasDefault = false;
    COLORREF m_default = 0;
    QString m_defaultText;
};
