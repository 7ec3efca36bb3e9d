/*
 * Shows one text field, filled from m_strPosition, and writes it back on OK. The text is neither
 * parsed nor checked, so the caller must interpret it.
 */
#include "CDlgPosition.h"

#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlgPosition::CDlgPosition(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Position"));
    m_prompt = new QLabel(QStringLiteral("Position"), this);
    Cfg::setControlId(m_prompt, IDC_PROMPT);
    m_edit = new QLineEdit(this);
    Cfg::setControlId(m_edit, IDC_POSITION);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), Cfg::IdOk);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), Cfg::IdCancel);
    // Reaches OnOK through the accept override.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPosition::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPosition::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_prompt, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
}

// The caption and prompt pointers are read only now, so their strings must live until the dialog
// has opened.
BOOL CDlgPosition::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    if (m_pCaption)
        setWindowTitle(QString::fromUtf8(m_pCaption));
    if (m_pPrompt)
        m_prompt->setText(QString::fromUtf8(m_pPrompt));
    m_edit->setText(m_strPosition);
    m_edit->setFocus();
    return TRUE;
}

void CDlgPosition::OnOK() {
    // Only OK stores the text; after Cancel the caller still finds the earlier value.
    m_strPosition = m_edit->text();
    done(IDOK);
}
