#include "CDlgOverlayText.h"

#include "CItemTofdOverlay.h"

#include "outside/widgora/CColorButton.h"
#include "platform/MessageBox.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "28", "36"};
const char* const kAnchors[] = {"Bottom-Left", "Top-Left", "Bottom-Right", "Top-Right"};
} // namespace

CDlgOverlayText::CDlgOverlayText(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pText = Cfg::makeControl<QLineEdit>(this, IDC_TEXT);
    m_pText->setMaxLength(40);
    form->addRow(QStringLiteral("&Text"), m_pText);
    m_pTextColour = Cfg::makeControl<CColorButton>(this, IDC_TEXT_COLOUR);
    m_pTextColour->SetDialogTitle(QStringLiteral("Text Colour"));
    m_pTextColour->SetDefaultColor(CItemTofdOverlay::kNoColour, QStringLiteral("Automatic"));
    form->addRow(QStringLiteral("Text &Colour"), m_pTextColour);
    m_pBackColour = Cfg::makeControl<CColorButton>(this, IDC_BACK_COLOUR);
    m_pBackColour->SetDialogTitle(QStringLiteral("Background Colour"));
    m_pBackColour->SetDefaultColor(CItemTofdOverlay::kNoColour, QStringLiteral("No Fill"));
    form->addRow(QStringLiteral("&Background"), m_pBackColour);
    m_pSize = Cfg::makeControl<QComboBox>(this, IDC_SIZE);
    for (const char* s : kSizes)
        m_pSize->addItem(QString::fromLatin1(s));
    form->addRow(QStringLiteral("&Size"), m_pSize);
    m_pAnchor = Cfg::makeControl<QComboBox>(this, IDC_ANCHOR);
    for (const char* a : kAnchors)
        m_pAnchor->addItem(QString::fromLatin1(a));
    form->addRow(QStringLiteral("&Anchor"), m_pAnchor);
    layout->addLayout(form);
    Cfg::addOkCancel(this, layout, [this] { OnOK(); }, [this] { done(2); });
}

BOOL CDlgOverlayText::OnInitDialog() {
    const BOOL result = CCfgDialog::OnInitDialog();
    if (m_pItem) {
        m_strText = m_pItem->GetText();
        m_nSize = m_pItem->GetTextSize();
        m_nAnchor = m_pItem->GetAnchor();
        m_TextColour = m_pItem->GetColor();
        m_BackColour = m_pItem->GetBackColour();
    }
    m_pText->setText(m_strText);
    const int size = m_pSize->findText(QString::number(m_nSize));
    m_pSize->setCurrentIndex(size >= 0 ? size : 1);
    m_pAnchor->setCurrentIndex(m_nAnchor & 0x3);
    m_pTextColour->SetColor(m_TextColour);
    m_pBackColour->SetColor(m_BackColour);
    m_pText->setFocus();
    return result;
}

void CDlgOverlayText::OnOK() {
    const QString text = m_pText->text();
    if (QString(text).remove(QLatin1Char(' ')).isEmpty()) {
        messageBox(IDS_NO_TEXT, MB_OK | MB_ICONEXCLAMATION);
        m_pText->setFocus();
        return;
    }
    m_strText = text;
    m_nSize = m_pSize->currentText().toInt();
    m_nAnchor = m_pAnchor->currentIndex();
    m_TextColour = m_pTextColour->GetColor();
    m_BackColour = m_pBackColour->GetColor();
    if (m_pItem) {
        m_pItem->m_strText = m_strText;
        m_pItem->SetTextSize(m_nSize);
        m_pItem->SetAnchor(m_nAnchor);
        m_pItem->SetColor(m_TextColour);
        m_pItem->m_BackColour = m_BackColour;
    }
    done(1);
}
