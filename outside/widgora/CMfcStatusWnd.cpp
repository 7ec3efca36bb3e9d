/*
 * Shows the non-empty panes as a row of labels and resizes the window to fit them. Each ShowPanes
 * call carries the whole state: labels are reused by position, and only the surplus or shortage is
 * deleted or created. New labels take the window's current font, so SetStatusFont works before or
 * after panes are shown.
 */
#include "CMfcStatusWnd.h"

#include "platform/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

CMfcStatusWnd::CMfcStatusWnd(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_pLayout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("StatusBarMirror"));
    setWindowTitle(QStringLiteral("Information"));
    m_pLayout->setContentsMargins(8, 4, 8, 4);
    m_pLayout->setSpacing(16);
    // Big enough to find and move while the panes are still empty.
    setMinimumSize(160, 32);
}

void CMfcStatusWnd::SetStatusFont(int height) {
    m_nFontHeight = height;
    QFont f = font();
    // Qt takes only pixel sizes above zero: -18 becomes 18, and 0 becomes 1.
    f.setPixelSize(std::max(1, std::abs(height)));
    setFont(f);
    // A label with a font of its own no longer inherits the window's, so each is set too.
    for (QLabel* label : m_labels)
        label->setFont(f);
    adjustSize();
}

void CMfcStatusWnd::ShowPanes(const std::vector<QString>& texts, const std::vector<COLORREF>& colours) {
    std::vector<std::pair<QString, COLORREF>> shown;
    // Texts "Ready", "", "12" leave two labels, the second with the colour of pane 2, as text and
    // colour are paired before the filtering.
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i].trimmed().isEmpty())
            shown.emplace_back(texts[i], i < colours.size() ? colours[i] : kDefaultPaneColour);
    }
    while (m_labels.size() > shown.size()) {
        delete m_labels.back();
        m_labels.pop_back();
    }
    while (m_labels.size() < shown.size()) {
        auto* label = new QLabel(this);
        label->setFont(font());
        m_pLayout->addWidget(label);
        // Shown now, so that the size below makes room for it.
        label->show();
        m_labels.push_back(label);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        QLabel* label = m_labels[i];
        label->setText(shown[i].first);
        const COLORREF c = shown[i].second;
        label->setAutoFillBackground(c != kDefaultPaneColour);
        // Starting from the window's palette removes the colour a reused label had for another
        // pane.
        QPalette p = palette();
        if (c != kDefaultPaneColour)
            p.setColor(QPalette::Window, colorRefToQColor(c));
        label->setPalette(p);
    }
    adjustSize();
}

QStringList CMfcStatusWnd::GetTexts() const {
    QStringList texts;
    for (const QLabel* label : m_labels)
        texts << label->text();
    return texts;
}
