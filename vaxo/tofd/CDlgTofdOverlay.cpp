/*
 * Lets the user choose a text, a default line or a custom line overlay, and tracks the placing as
 * states that repeated DoModal calls move on. The button handlers end the dialog with a code,
 * which DoModal stores and returns. A text goes through 1097 and then 1; a line goes through 1098,
 * 1099 and then 1, one call more for its start point.
 */
#include "CDlgTofdOverlay.h"

#include "CDlgOverlayLine.h"
#include "CDlgOverlayText.h"
#include "CTofdView.h"

#include "platform/StringTable.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace {
const StringTableRegistrar g_overlayTips{
    {1097, "Add a new text overlay\nText"},
    {1098, "Add a new line overlay using the default colour, etc.\nLine"},
    {1100, "Add a custom line overlay allowing the user to choose the colour and other settings\nCustom Line"},
};
} // namespace

CDlgTofdOverlay::CDlgTofdOverlay(CTofdView* view, int editId)
    : CToolDialog(IDD, view), m_nEditID(editId) {
    m_pView = view;
    setWindowTitle(QStringLiteral("Overlays"));
    auto* row = new QHBoxLayout(this);
    auto add = [&](const QString& text, int id, QStyle::StandardPixmap icon) {
        auto* b = Cfg::makeControl<QPushButton>(text, this, id);
        b->setIcon(style()->standardIcon(icon));
        // The tip is the part after the line break: "Add a new text overlay\nText" gives "Text".
        b->setToolTip(loadString(UINT(id)).section(QLatin1Char('\n'), 1, 1));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("&Text"), IDC_TEXT, QStyle::SP_FileDialogDetailedView), &QPushButton::clicked, this,
            [this] { OnText(); });
    connect(add(QStringLiteral("&Line"), IDC_LINE, QStyle::SP_ArrowRight), &QPushButton::clicked, this,
            [this] { OnLine(); });
    connect(add(QStringLiteral("&Custom Line"), IDC_CUSTOM_LINE, QStyle::SP_DialogApplyButton),
            &QPushButton::clicked, this, [this] { OnCustomLine(); });
    auto* close = Cfg::makeControl<QPushButton>(QStringLiteral("Close"), this, 2);
    close->setAutoDefault(false);
    row->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
    // Both dialogs exist from the start because OnLine ends the tool without opening the line
    // dialog, whose settings lineDialog() still has to offer.
    m_pTextDlg = new CDlgOverlayText(this);
    m_pLineDlg = new CDlgOverlayLine(this);
}

QPushButton* CDlgTofdOverlay::button(int id) const {
    return qobject_cast<QPushButton*>(GetDlgItem(UINT(id)));
}

void CDlgTofdOverlay::OnText() {
    m_nEditID = -1;
    m_pTextDlg->m_pItem = nullptr;
    // Any result but 1 leaves this dialog open, so another button can be tried.
    if (m_pTextDlg->DoModal() == 1)
        EndTool(kTextPlaced);
}

void CDlgTofdOverlay::OnLine() {
    m_nEditID = -1;
    EndTool(kLineChosen);
}

void CDlgTofdOverlay::OnCustomLine() {
    m_nEditID = -1;
    m_pLineDlg->m_pItem = nullptr;
    if (m_pLineDlg->DoModal() == 1)
        EndTool(kLineChosen);
}

void CDlgTofdOverlay::OnClose() {
    EndTool(kClose);
}

int CDlgTofdOverlay::DoModal() {
    switch (m_nState) {
    case kTextPlaced:
        m_nState = 0;
        return 1;
    case kLineChosen:
        m_nState = kLineStartPlaced;
        return m_nState;
    case kLineStartPlaced:
        m_nState = 0;
        return 1;
    case 1:
    case 2:
    case kClose:
        return m_nState;
    default:
        break;
    }
    // An existing overlay needs no choice of kind, so the dialog is skipped and kClose is reported
    // at once.
    if (m_nEditID >= 0) {
        m_nState = kClose;
        return m_nState;
    }
    const int result = RunDialog();
    // A result other than the two choices, such as the dialog being dismissed, counts as Close.
    m_nState = (result == kTextPlaced || result == kLineChosen) ? result : kClose;
    return m_nState;
}
