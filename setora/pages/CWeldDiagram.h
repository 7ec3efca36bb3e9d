#pragma once
// CWeldDiagram: the picture of the selected weld kind at its own size, centred on the button face.
#include <QWidget>
#include <functional>

class CWeldDiagram : public QWidget {
    Q_OBJECT
public:
    // kind: the kind to show (nothing is drawn outside 0..18).
    explicit CWeldDiagram(std::function<int()> kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<int()> m_kind;
};
