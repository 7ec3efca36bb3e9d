/*
 * Lets the user set page margins and choose a field for each place of the report header, working
 * on a private copy of the print header. The constructor builds the controls and then calls load,
 * which copies the margins and fields from m_work to the screen. Nothing flows back while the
 * dialog is open: accept reads all the controls into m_work and then assigns it to the target, so
 * Cancel needs no undoing. Captions have no control of their own here and change only through a
 * derived class's DoEditLabels working on m_work.
 */
#include "CDlgPageSetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// The header keeps margins in 0.1 mm added to the page's edges with y upwards, so the right margin
// is stored negative; the dialog shows all four as distances from the edge in mm.
constexpr int kMarginSign[4] = {1, 1, -1, 1};
// The order is that of the margin index in CPrintHeader and must match kMarginSign. The ampersands
// make shortcut keys, which reach the boxes because each label is made its box's buddy.
const char* const kMarginNames[4] = {"&Left", "&Top", "&Right", "&Bottom"};

} // namespace

// A null header is allowed: the dialog then edits a default one and OK has nowhere to write it.
// load comes last because it fills the controls created before it.
CDlgPageSetup::CDlgPageSetup(QWidget* parent, CPrintHeader* header)
    : QDialog(parent), m_pHeader(header), m_work(header ? *header : CPrintHeader()) {
    setWindowTitle(QStringLiteral("Page Setup"));

    auto* margins = new QGroupBox(QStringLiteral("Margins (mm)"), this);
    auto* mg = new QGridLayout(margins);
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(margins);
        m_margins[i]->setRange(0.0, 100.0);
        m_margins[i]->setDecimals(1);
        m_margins[i]->setSingleStep(1.0);
        auto* label = new QLabel(QString::fromLatin1(kMarginNames[i]), margins);
        label->setBuddy(m_margins[i]);
        // Two margins share a grid row, each taking a label column and a box column: i = 3 lands
        // in row 1, columns 2 and 3.
        mg->addWidget(label, i / 2, (i % 2) * 2);
        mg->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }

    auto* fields = new QGroupBox(QStringLiteral("Report Header"), this);
    auto* fg = new QGridLayout(fields);
    for (int r = 0; r < CPrintHeader::kRows; ++r) {
        for (int c = 0; c < CPrintHeader::kColumns; ++c) {
            m_captions[r][c] = new QLabel(fields);
            m_places[r][c] = new QComboBox(fields);
            m_captions[r][c]->setBuddy(m_places[r][c]);
            fg->addWidget(m_captions[r][c], r, c * 2);
            fg->addWidget(m_places[r][c], r, c * 2 + 1);
        }
    }

    m_editLabels = new QPushButton(QStringLiteral("&Edit Labels..."), this);
    // Push buttons in a dialog are auto-default, so without this Enter could open the label editor
    // instead of pressing OK.
    m_editLabels->setAutoDefault(false);
    connect(m_editLabels, &QPushButton::clicked, this, [this] { DoEditLabels(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgPageSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgPageSetup::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_editLabels);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(margins);
    layout->addWidget(fields);
    layout->addLayout(bottom);
    load();
}

QLabel* CDlgPageSetup::captionLabel(int row, int column) const {
    const bool in = row >= 1 && row <= CPrintHeader::kRows && column >= 1 && column <= CPrintHeader::kColumns;
    return in ? m_captions[row - 1][column - 1] : nullptr;
}

QComboBox* CDlgPageSetup::placeCombo(int row, int column) const {
    const bool in = row >= 1 && row <= CPrintHeader::kRows && column >= 1 && column <= CPrintHeader::kColumns;
    return in ? m_places[row - 1][column - 1] : nullptr;
}

void CDlgPageSetup::load() {
    // The sign turns a stored right margin of -150 into 15.0 mm. Dividing by 10.0 and not 10 keeps
    // the tenths.
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setValue(kMarginSign[i] * m_work.GetMargin(i) / 10.0);
    UpdateComboBoxes();
}

// Call this after changing captions in m_work, as the label button does not do it. The combos are
// set to the fields held in m_work, and a choice made on screen gets there only in accept.
void CDlgPageSetup::UpdateComboBoxes() {
    const PrintHeaderField* table = m_work.GetFields();
    for (int r = 1; r <= CPrintHeader::kRows; ++r) {
        for (int c = 1; c <= CPrintHeader::kColumns; ++c) {
            m_captions[r - 1][c - 1]->setText(m_work.GetCaption(r, c));
            QComboBox* combo = m_places[r - 1][c - 1];
            combo->clear();
            for (int f = 0; f < m_work.GetFieldCount(); ++f)
                combo->addItem(QString::fromLatin1(table[f].name), f);
            // Each item carries its table index as data, and the selection goes by that. A field
            // that is not in the list gives -1, which leaves the combo with nothing selected.
            combo->setCurrentIndex(combo->findData(m_work.GetPlaceField(r, c)));
        }
    }
}

void CDlgPageSetup::accept() {
    // Rounding matters because a value such as 12.3 times 10 may fall just under 123, and a plain
    // cast would lose a tenth. For the right margin the result is stored as -123.
    for (int i = 0; i < 4; ++i)
        m_work.SetMargin(i, kMarginSign[i] * int(std::lround(m_margins[i]->value() * 10.0)));
    for (int r = 1; r <= CPrintHeader::kRows; ++r) {
        for (int c = 1; c <= CPrintHeader::kColumns; ++c) {
            // A combo with nothing selected gives an invalid value, and the place then keeps the
            // field it had.
            const QVariant field = m_places[r - 1][c - 1]->currentData();
            if (field.isValid())
                m_work.SetPlaceField(r, c, field.toInt());
        }
    }
    if (m_pHeader)
        *m_pHeader = m_work;
    QDialog::accept();
}

int CDlgPageSetup::DoModal() {
    return exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}
