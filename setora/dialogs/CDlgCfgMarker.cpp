/*
 * Edits a marker's position in real units, as whole numbers, beside its read-only pixel position.
 * OnInitDialog copies the marker into the edits and remembers the texts shown; OnOK parses both
 * unit edits and writes back only an axis whose text has changed. The dialog therefore has to be
 * initialised before OnOK can tell a change. The four edits are kept in the order pixel X, pixel
 * Y, unit X, unit Y, which the constructor, edit() and OnOK all rely on.
 */
#include "CDlgCfgMarker.h"

#include "setora/controls/CfgControlBuilder.h"

#include "outside/corvat/CUTMarker.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

const StringTableRegistrar g_markerStrings{
    {CDlgCfgMarker::IDC_UNIT_X, "Enter/edit the real-world-unit X-axis position for this Marker"},
    {CDlgCfgMarker::IDC_UNIT_Y, "Enter/edit the real-world-unit Y-axis position for this Marker"},
    {CDlgCfgMarker::IDC_DELETE, "Delete the current Marker"},
};

// Blanks around the number are accepted; an empty text, a fraction such as "12.5" or a number
// beyond the range of int gives no value.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

CDlgCfgMarker::CDlgCfgMarker(CUTMarker* marker, QWidget* parent)
    : CCfgDialog("Setora_DlgMarker", parent), m_pMarker(marker) {
    setWindowTitle(QStringLiteral("Marker"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("X"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pixels"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Position"), this), 2, 0);
    const UINT ids[4] = {IDC_PIX_X, IDC_PIX_Y, IDC_UNIT_X, IDC_UNIT_Y};
    // The index gives the cell: the quotient by 2 picks the row and the remainder the column, so
    // index 3 (unit Y) lands in row 2, column 2.
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = Cfg::makeControl<QLineEdit>(this, int(ids[i]));
        grid->addWidget(m_edits[i], 1 + i / 2, 1 + i % 2);
    }
    // The pixel position is where the marker was placed; only the real position is edited.
    m_edits[0]->setReadOnly(true);
    m_edits[1]->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* del = Cfg::makeControl<QPushButton>(QStringLiteral("Delete"), this, int(IDC_DELETE));
    // Keeps the Enter key from pressing Delete. Its ActionRole raises neither accepted nor
    // rejected, so it needs its own connection below.
    del->setAutoDefault(false);
    buttons->addButton(del, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCfgMarker::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCfgMarker::reject);
    connect(del, &QPushButton::clicked, this, &CDlgCfgMarker::OnDelete);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

// The subtraction needs the four ids to stay consecutive and in the order of m_edits: 12003 gives
// index 2. Other ids give null.
QLineEdit* CDlgCfgMarker::edit(UINT id) const {
    return (id >= IDC_PIX_X && id <= IDC_UNIT_Y) ? m_edits[id - IDC_PIX_X] : nullptr;
}

BOOL CDlgCfgMarker::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    if (m_pMarker) {
        m_fPixX = m_pMarker->GetPixX();
        m_fPixY = m_pMarker->GetPixY();
        // The conversion drops the fraction, so 12.7 shows as 12 and -12.7 as -12; OnOK must not
        // write such a cut value back. Without a marker the members' zeros are shown.
        m_nUnitX = int(m_pMarker->GetUnitX());
        m_nUnitY = int(m_pMarker->GetUnitY());
    }
    m_edits[0]->setText(QString::number(double(m_fPixX), 'g', 6));
    m_edits[1]->setText(QString::number(double(m_fPixY), 'g', 6));
    m_shownX = QString::number(m_nUnitX);
    m_shownY = QString::number(m_nUnitY);
    m_edits[2]->setText(m_shownX);
    m_edits[3]->setText(m_shownY);
    return TRUE;
}

void CDlgCfgMarker::OnOK() {
    // Both texts are parsed before either is stored, so a bad Y leaves X untouched too. When both
    // are bad, X is the one reported and selected.
    const std::optional<int> x = wholeNumber(m_edits[2]->text());
    const std::optional<int> y = wholeNumber(m_edits[3]->text());
    QLineEdit* bad = !x ? m_edits[2] : !y ? m_edits[3] : nullptr;
    if (bad) {
        messageBox(QStringLiteral("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION);
        bad->setFocus();
        bad->selectAll();
        return;
    }
    m_nUnitX = *x;
    m_nUnitY = *y;
    // A position the operator left as shown keeps its fraction.
    if (m_pMarker && m_edits[2]->text().trimmed() != m_shownX)
        m_pMarker->SetUnitX(float(m_nUnitX));
    // With a stored 12.7 shown as "12", leaving the text keeps 12.7, while typing 13 stores 13.0.
    // Each axis is judged separately.
    if (m_pMarker && m_edits[3]->text().trimmed() != m_shownY)
        m_pMarker->SetUnitY(float(m_nUnitY));
    done(IDOK);
}

void CDlgCfgMarker::reject() {
    done(IDCANCEL);
}

void CDlgCfgMarker::OnDelete() {
    done(int(IDC_DELETE));
}
