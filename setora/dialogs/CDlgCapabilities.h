#pragma once
// CDlgCapabilities: a read-only listing of the hardware capabilities record, one "label:<tab>value"
// line per capability.
#include "platform/WinTypes.h"

#include <QDialog>
#include <QString>

class CUTCaps;
class QPlainTextEdit;

class CDlgCapabilities : public QDialog {
    Q_OBJECT
public:
    enum : UINT { IDD = 12202, IDC_LIST = 12246 };

    explicit CDlgCapabilities(CUTCaps* caps, QWidget* parent = nullptr);

    // Fills the listing; FALSE without a capabilities record.
    BOOL Fill();
    virtual BOOL OnInitDialog();
    int DoModal();

    // The listing of a record, lines ended by "\r\n".
    static QString Listing(const CUTCaps& caps);

    QPlainTextEdit* listing() const { return m_edit; }

private:
    CUTCaps* m_pCaps;
    QPlainTextEdit* m_edit = nullptr;
};
