#pragma once
// The status bar's floating mirror: a small window that stays on top and repeats the bar's pane
// texts (with their colours) in a large font, so an operator reads them from a distance.
#include "platform/ColorRef.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QLabel;

class CMfcStatusWnd : public QWidget {
public:
    explicit CMfcStatusWnd(QWidget* owner);

    // Font height in pixels; a negative height counts the characters' height without leading, as
    // the system's font heights do.
    void SetStatusFont(int height);
    int GetStatusFontHeight() const { return m_nFontHeight; }
    // One text and colour (kDefaultPaneColour: none) per pane; empty texts are left out.
    void ShowPanes(const std::vector<QString>& texts, const std::vector<COLORREF>& colours);
    // The texts shown, in pane order.
    QStringList GetTexts() const;

private:
    QHBoxLayout* m_pLayout;
    std::vector<QLabel*> m_labels;
    int m_nFontHeight = -18;
};
