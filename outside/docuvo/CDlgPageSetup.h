#pragma once
// CDlgPageSetup: the page set-up of printed settings and reports: the four page margins and, for
// each of the 18 places of the report header, the field of the header's field table printed there.
// It edits a copy of the print header and hands it back only on OK; Edit Labels calls DoEditLabels,
// which a derived dialog fills in.
#include "CPrintHeader.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

class CDlgPageSetup : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPageSetup(QWidget* parent = nullptr, CPrintHeader* header = nullptr);

    // Runs the dialog; IDOK (1) after OK, which copied the set-up into the print header, else
    // IDCANCEL (2), the header untouched.
    int DoModal();
    // Edits the captions of the copy; the base has nothing to edit them with.
    virtual void DoEditLabels() {}
    // Shows the copy's captions beside the places and fills every place's choice of fields again.
    void UpdateComboBoxes();

    // The copy the dialog edits (what DoEditLabels edits), and the header OK writes to (or null).
    CPrintHeader* GetPrintHeader() { return &m_work; }
    CPrintHeader* GetTargetHeader() const { return m_pHeader; }

    // Margin i (0 left, 1 top, 2 right, 3 bottom) in mm, as shown.
    QDoubleSpinBox* marginBox(int i) const { return (i >= 0 && i < 4) ? m_margins[i] : nullptr; }
    // The caption and the field choice of header row 1..6, column 1..3.
    QLabel* captionLabel(int row, int column) const;
    QComboBox* placeCombo(int row, int column) const;
    QPushButton* editLabelsButton() const { return m_editLabels; }

    void accept() override;

private:
    void load();

    CPrintHeader* m_pHeader;
    CPrintHeader m_work;
    QDoubleSpinBox* m_margins[4] = {};
    QLabel* m_captions[CPrintHeader::kRows][CPrintHeader::kColumns] = {};
    QComboBox* m_places[CPrintHeader::kRows][CPrintHeader::kColumns] = {};
    QPushButton* m_editLabels = nullptr;
};
