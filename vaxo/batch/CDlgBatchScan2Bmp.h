#pragma once
// CDlgBatchScan2Bmp: File > Batch Process > Scan to Bitmap: each listed scan opens in its window, its
// view draws the whole scan into a bitmap, and the bitmap is written beside the scan (or into a chosen
// folder) with the scan's name and ".bmp".
#include "batch/CDlgBatchBase.h"

class QCheckBox;
class QLineEdit;

class CDlgBatchScan2Bmp : public CDlgBatchBase {
public:
    static constexpr UINT IDD = 1220;
    static constexpr UINT IDC_USE_FOLDER = 1277;
    static constexpr UINT IDC_FOLDER = 1278;
    static constexpr UINT IDC_BROWSE = 1279;
    static constexpr UINT IDC_CROP = 1280;

    explicit CDlgBatchScan2Bmp(QWidget* parent = nullptr);

    void OnProcess() override;
    QString ProcessFile(const QString& path, int row) override;
    void UpdateControls() override;

    void SetOutputFolder(BOOL use, const QString& folder);
    void SetCrop(BOOL crop);
    // Where the bitmap of a scan goes.
    QString BitmapPath(const QString& scanPath) const;

private:
    QCheckBox* m_pUseFolder = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QCheckBox* m_pCrop = nullptr;
    QString m_strFolder;
    BOOL m_bUseFolder = FALSE;
    BOOL m_bCrop = FALSE;
};
