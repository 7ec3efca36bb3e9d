/*
 * Moves an analysis tool from step to step and gives it the parts that tools share: the area
 * check, the OK and Cancel buttons, and a keyboard focus that returns when the dialog is opened
 * again. NextStep normally posts the tool's command, so the view takes the step later from its
 * message loop. A failed area check can also change m_nState, so a caller has to look at the state
 * as well as the result.
 */
#include "CToolDialog.h"

#include "CTofdView.h"
#include "TofdToolRules.h"

#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "setora/controls/CfgWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
constexpr UINT IDS_AREA_WIDTH = 62452;
constexpr UINT IDS_AREA_HEIGHT = 62453;
} // namespace

CToolDialog::CToolDialog(CTofdView* view) : CCfgDialog(nullptr), m_pView(view) {}

CToolDialog::CToolDialog(UINT templateId, QWidget* parent) : CCfgDialog(templateId, parent) {}

CToolDialog::~CToolDialog() {
    CMfcStatusBar::SetDefaultHelp();
}

int CToolDialog::DoModal() {
    return m_nState;
}

void CToolDialog::NextStep() {
    if (m_nState == 0)
        return;
    if (m_pView && ToolCommand() != 0)
        postMessage(m_pView, WM_COMMAND, ToolCommand(), 0);
    else
        DoModal();
}

BOOL CToolDialog::CheckAreaSize(CFloatRect* area, int minWidth, int minHeight) {
    const tofdtool::AreaFault fault = tofdtool::checkArea(area ? *area : m_rect, minWidth, minHeight);
    if (fault == tofdtool::AreaFault::None)
        return TRUE;
    const UINT text = fault == tofdtool::AreaFault::Height ? IDS_AREA_HEIGHT : IDS_AREA_WIDTH;
    // Retry leaves m_nState alone, so the same pick can be repeated.
    if (messageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
        m_nState = tofdtool::kCancel;
    return FALSE;
}

int CToolDialog::checkArea(void* tool, CFloatRect& area) {
    auto* t = static_cast<CToolDialog*>(tool);
    // Returns 1 for a usable area, 0 to pick again and 2 when the user cancelled.
    if (t->CheckAreaSize(&area, 0, 0))
        return 1;
    return t->m_nState == tofdtool::kCancel ? 2 : 0;
}

void CToolDialog::EndTool(int result) {
    QWidget* focus = QApplication::focusWidget();
    // Read before done closes the dialog and the focus moves away. 0 means that there is nothing
    // to restore.
    m_nFocusID = (focus && isAncestorOf(focus)) ? Cfg::controlId(focus) : 0;
    done(result);
}

BOOL CToolDialog::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    if (m_nFocusID != 0) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (Cfg::controlId(w) == m_nFocusID) {
                w->setFocus();
                // FALSE follows the MFC convention that the handler has set the focus itself.
                return FALSE;
            }
        }
    }
    return TRUE;
}

void CToolDialog::addOkCancel(QBoxLayout* layout, const std::function<void()>& ok,
                              const std::function<void()>& cancel) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), 1);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, ok);
    connect(buttons, &QDialogButtonBox::rejected, this, cancel);
    layout->addWidget(buttons);
}
