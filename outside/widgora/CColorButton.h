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
    void SetColor(COLORREF colour);
    // The colour dialog's title (default "Colour").
    void SetDialogTitle(const QString& title) { m_title = title; }
    // Opens the colour dialog; TRUE when a colour was chosen.
    BOOL Pick();

    QSize sizeHint() const override;

signals:
    void colourChanged(COLORREF colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_colour = 0;
    QString m_title;
};
