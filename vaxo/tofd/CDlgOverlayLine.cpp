#include "CDlgOverlayLine.h"

#include "CItemTofdOverlay.h"

#include "outside/widgora/CColorButton.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgOverlayLine::CDlgOverlayLine(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Line"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pColour = Cfg::makeControl<CColorButton>(this, IDC_COLOUR);
    m_pColour->SetDialogTitle(QStringLiteral("Line Colour"));
    m_pColour->SetDefaultColor(CItemTofdOverlay::kNoColour, QStringLiteral("Automatic"));
    form->addRow(QStringLiteral("Line &Colour"), m_pColour);
    layout->addLayout(form);
    auto* arrows = new QGroupBox(QStringLiteral("Arrow Heads"), this);
    auto* row = new QHBoxLayout(arrows);
    m_pStart = Cfg::makeControl<QCheckBox>(QStringLiteral("&Start"), arrows, IDC_START);
    m_pEnd = Cfg::makeControl<QCheckBox>(QStringLiteral("&End"), arrows, IDC_END);
    row->addWidget(m_pStart);
    row->addWidget(m_pEnd);
    layout->addWidget(arrows);
    Cfg::addOkCancel(this, layout, [this] { OnOK(); }, [this] { done(2); });
}

DWORD CDlgOverlayLine::ArrowFlags() const {
    return (m_bStart ? CItemTofdOverlay::kArrowStart : 0) | (m_bEnd ? CItemTofdOverlay::kArrowEnd : 0);
}

BOOL CDlgOverlayLine::OnInitDialog() {
    const BOOL result = CCfgDialog::OnInitDialog();
    if (m_pItem) {
        m_Colour = m_pItem->GetColor();
        m_bStart = (m_pItem->m_dwFlags & CItemTofdOverlay::kArrowStart) ? TRUE : FALSE;
        m_bEnd = (m_pItem->m_dwFlags & CItemTofdOverlay::kArrowEnd) ? TRUE : FALSE;
    }
    m_pColour->SetColor(m_Colour);
    m_pStart->setChecked(m_bStart != FALSE);
    m_pEnd->setChecked(m_bEnd != FALSE);
    return result;
}

void CDlgOverlayLine::OnOK() {
    m_Colour = m_pColour->GetColor();
    m_bStart = m_pStart->isChecked() ? TRUE : FALSE;
    m_bEnd = m_pEnd->isChecked() ? TRUE : FALSE;
    if (m_pItem) {
        m_pItem->SetColor(m_Colour);
        m_pItem->m_dwFlags =
            (m_pItem->m_dwFlags & ~(CItemTofdOverlay::kArrowStart | CItemTofdOverlay::kArrowEnd)) | ArrowFlags();
    }
    done(1);
}
