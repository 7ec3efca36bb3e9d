#pragma once
// CDlgBatchMinMax: File > Batch Process > Min/Max/Avg: the smallest, largest and mean depth reading of
// each listed scan in the list's own columns, and a copy of the whole list for a spreadsheet.
#include "batch/CDlgBatchBase.h"

class CDlgBatchMinMax : public CDlgBatchBase {
public:
    static constexpr UINT IDD = 1216;
    static constexpr UINT IDC_COPY = 1268;

    explicit CDlgBatchMinMax(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    QString ProcessFile(const QString& path, int row) override;
    void UpdateControls() override;
    // The list as tab-separated text on the clipboard.
    void OnCopy();
};
