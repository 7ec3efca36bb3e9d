#pragma once
// CDlgBatchModText: File > Batch Process > Report Text: one report field of every listed scan takes a
// new text (the thickness also sets the geometry's thickness), and each scan is saved where it was.
#include "batch/CDlgBatchBase.h"

class QComboBox;
class QLineEdit;

class CDlgBatchModText : public CDlgBatchBase {
public:
    static constexpr UINT IDD = 1217;
    static constexpr UINT IDC_TEXT = 1271;
    static constexpr UINT IDC_FIELD = 1272;

    explicit CDlgBatchModText(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnProcess() override;
    QString ProcessFile(const QString& path, int row) override;

    // Chooses the field by its name; FALSE when the list has no such field.
    BOOL SelectField(const QString& name);
    void SetText(const QString& text);
    // The leading number of a text ("12.5 mm" gives 12.5), 0 without one.
    static float LeadingNumber(const QString& text);

private:
    QComboBox* m_pField = nullptr;
    QLineEdit* m_pTextEdit = nullptr;
    QString m_strText;
};
