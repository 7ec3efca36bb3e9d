#pragma once
// The simulator's log view: a word-wrapped, read-only text of the whole log. Moving the mouse over it
// with a button held shapes the simulated signal (left) or places scanner axes 0 and 1 (right).

#include <QPlainTextEdit>

class SimModel;

class CSimLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CSimLogView(SimModel* model, QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void appendPiece(const QString& piece);

    SimModel* m_model;
};
