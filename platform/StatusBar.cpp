/*
 * Manages a row of labels, one per indicator id, with m_panes holding id, label and colour in
 * display order. SetIndicators builds the row, and later changes address a pane by its index.
 * Update-UI goes through a short-lived PaneCmdUI for each pane, whose calls end in SetPaneText, so
 * handlers and direct callers share the same sizing and change notice.
 */
#include "platform/StatusBar.h"

#include "platform/StringTable.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// Only the three lock-key panes start with a text; the others are empty until one is set.
QString indicatorText(UINT id) {
    switch (id) {
    case ID_INDICATOR_CAPS:
        return QStringLiteral("CAP");
    case ID_INDICATOR_NUM:
        return QStringLiteral("NUM");
    case ID_INDICATOR_SCRL:
        return QStringLiteral("SCRL");
    default:
        return QString();
    }
}

// A CmdUI that writes into one pane.
class PaneCmdUI : public CmdUI {
public:
    PaneCmdUI(UINT id, StatusBar& bar, int index) : CmdUI(id), m_bar(bar), m_index(index) {}
    void Enable(BOOL on) override {
        CmdUI::Enable(on);
        // Disabling empties the pane, but enabling does not bring the old text back: the handler
        // has to set it. A SetText after Enable(FALSE) shows its text again.
        if (!on)
            m_bar.SetPaneText(m_index, QString());
    }
    void SetText(const QString& text) override {
        CmdUI::SetText(text);
        m_bar.SetPaneText(m_index, text);
    }

private:
    StatusBar& m_bar;
    int m_index;
};

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
}

// The array must hold at least count ids. Pointers got from paneLabel before this call are invalid
// after it, since the old labels are deleted.
BOOL StatusBar::SetIndicators(const UINT* ids, int count) {
    if (!ids || count <= 0)
        return FALSE;
    // The message stays across a change of panes.
    const QString message = GetPaneText(0);
    for (Pane& pane : m_panes) {
        removeWidget(pane.label);
        delete pane.label;
    }
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(indicatorText(ids[i]), this);
        label->setAutoFillBackground(false);
        if (i == 0) {
            addWidget(label, 1);
        } else {
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            addPermanentWidget(label);
        }
        m_panes.push_back({ids[i], label, kDefaultPaneColour});
        // Sized only once it is in the vector, because sizePane compares its address with the
        // first element.
        sizePane(m_panes.back());
    }
    // Only a first pane with id 0 takes over the message. The label is set directly, so
    // panesChanged is called once for the whole rebuild.
    if (ids[0] == 0)
        m_panes.front().label->setText(message);
    panesChanged();
    return TRUE;
}

std::vector<UINT> StatusBar::GetIndicators() const {
    std::vector<UINT> ids;
    for (const Pane& pane : m_panes)
        ids.push_back(pane.id);
    return ids;
}

void StatusBar::sizePane(const Pane& pane) {
    // The first pane stretches and id 0 has no template, so neither gets a minimum width. The
    // address comparison needs a reference into m_panes, not a copy.
    if (pane.id == 0 || &pane == &m_panes.front())
        return;
    const QString templ = loadString(pane.id);
    const QFontMetrics fm(pane.label->font());
    // A template 30 pixels wide, a text of 40 and a frame of 1 give 40 + 2 + 6 = 48. When the text
    // gets shorter the minimum shrinks again, down to the template's width.
    const int width = std::max(fm.horizontalAdvance(templ), fm.horizontalAdvance(pane.label->text()));
    pane.label->setMinimumWidth(width + 2 * pane.label->frameWidth() + 6);
}

UINT StatusBar::GetItemID(int index) const {
    return (index >= 0 && index < GetCount()) ? m_panes[size_t(index)].id : 0;
}

// When an id occurs more than once, the first pane with it is the answer.
int StatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].id == id)
            return int(i);
    }
    return -1;
}

BOOL StatusBar::SetPaneText(int index, const QString& text) {
    if (index < 0 || index >= GetCount())
        return FALSE;
    const Pane& pane = m_panes[size_t(index)];
    // An unchanged text still answers TRUE but skips the resizing and panesChanged, which keeps
    // repeated update-UI cheap.
    if (pane.label->text() == text)
        return TRUE;
    pane.label->setText(text);
    sizePane(pane);
    panesChanged();
    return TRUE;
}

QString StatusBar::GetPaneText(int index) const {
    return (index >= 0 && index < GetCount()) ? m_panes[size_t(index)].label->text() : QString();
}

void StatusBar::SetPaneColour(int index, COLORREF colour) {
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[size_t(index)];
    if (pane.colour == colour)
        return;
    pane.colour = colour;
    // The default is a marker, not a colour to paint: filling is turned off and the bar's palette
    // put back.
    if (colour == kDefaultPaneColour) {
        pane.label->setAutoFillBackground(false);
        pane.label->setPalette(palette());
    } else {
        QPalette p = pane.label->palette();
        p.setColor(QPalette::Window, colorRefToQColor(colour));
        pane.label->setPalette(p);
        // Without this the label would not paint the Window colour just set.
        pane.label->setAutoFillBackground(true);
    }
    panesChanged();
}

COLORREF StatusBar::GetPaneColour(int index) const {
    return (index >= 0 && index < GetCount()) ? m_panes[size_t(index)].colour : kDefaultPaneColour;
}

QLabel* StatusBar::paneLabel(int index) const {
    return (index >= 0 && index < GetCount()) ? m_panes[size_t(index)].label : nullptr;
}

void StatusBar::OnUpdateCmdUI(CmdTarget* target) {
    // A handler may install other panes: the ids are taken first.
    const std::vector<UINT> ids = GetIndicators();
    for (size_t i = 1; i < ids.size(); ++i) {
        // Looked up afresh for each id, since an earlier handler may have moved or removed the
        // pane; one that is gone is skipped, as is id 0.
        const int index = CommandToIndex(ids[i]);
        if (index < 0 || ids[i] == 0)
            continue;
        PaneCmdUI ui(ids[i], *this, index);
        ui.DoUpdate(target, FALSE);
    }
}
