#pragma once
// CDynLed: a small lamp that shows a state by its colour: red, green or grey, lit with a highlight,
// lit flat or dark, round or square. The pages set it with SetLed; it only draws.
#include <QWidget>

class CDynLed : public QWidget {
    Q_OBJECT
public:
    enum Colour { Red = 0, Green = 1, Grey = 2 };
    enum Mode { Raised = 0, Off = 1, Flat = 2 };
    enum Shape { Round = 0, Square = 1 };

    explicit CDynLed(QWidget* parent = nullptr);

    // Sets the colour, and the mode and shape unless they are -1 (kept). Values out of range are
    // taken as red, raised and round.
    void SetLed(int colour, int mode = -1, int shape = -1);

    int colour() const { return m_colour; }
    int mode() const { return m_mode; }
    int shape() const { return m_shape; }
    // The colour the lamp paints with: its colour, darkened when off.
    QColor paintColour() const;

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_colour = Red;
    int m_mode = Raised;
    int m_shape = Round;
};
