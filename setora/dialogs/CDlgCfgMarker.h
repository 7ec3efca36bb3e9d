#pragma once
// CDlgCfgMarker: "Marker": a marker's pixel position, shown, and its position in real units, edited;
// or Delete, which ends the dialog with 12005 and leaves what to do to the caller.
#include "setora/framework/CCfgDialog.h"

class CUTMarker;
class QLineEdit;

class CDlgCfgMarker : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDC_PIX_X = 12001,
        IDC_PIX_Y = 12002,
        IDC_UNIT_X = 12003,
        IDC_UNIT_Y = 12004,
        IDC_DELETE = 12005,
    };

    explicit CDlgCfgMarker(CUTMarker* marker, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Stores the positions the operator changed; a position that is no whole number keeps the
    // dialog open.
    void OnOK();
    void OnDelete();

    QLineEdit* edit(UINT id) const;

    void accept() override { OnOK(); }
    // Cancel: IDCANCEL, nothing stored.
    void reject() override;

private:
    CUTMarker* m_pMarker;
    int m_nUnitY = 0;
    int m_nUnitX = 0;
    float m_fPixX = 0;
    float m_fPixY = 0;
    QLineEdit* m_edits[4] = {};
    // The position texts as the dialog showed them, to tell what the operator changed.
    QString m_shownX, m_shownY;
};
