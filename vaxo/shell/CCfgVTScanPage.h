#pragma once
// CCfgVTScanPage: the "Scan" page of camera (video-tracking) corrosion-map set-ups: the block size of
// the scan grid, full-screen or cropped camera area, the square-scan flag, the crop rectangle in
// camera pixels and the live A-scan during a scan; Test Video opens the video tracking dialog.
#include "setora/framework/CCfgPropertyPage.h"

#include <functional>

class CComboBlkSize;
class CEditVTPixel;
class QCheckBox;
class QLabel;
class QPushButton;

constexpr UINT IDD_VT_SCAN_PAGE = 132;

class CCfgVTScanPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : int {
        IDC_BLOCK_SIZE = 1017,
        IDC_FULL_SCREEN = 1008,
        IDC_SQUARE = 1010,
        IDC_START_X = 221,
        IDC_WIDTH_X = 226,
        IDC_START_Y = 229,
        IDC_WIDTH_Y = 234,
        IDC_ASCAN_DURING_SCAN = 1234,
        IDC_TEST_VIDEO = 1014,
        IDC_LABEL_START = 1019,
        IDC_LABEL_WIDTH = 1021,
        IDC_LABEL_X = 1023,
        IDC_LABEL_Y = 1025,
    };

    explicit CCfgVTScanPage(QWidget* parent = nullptr);
    ~CCfgVTScanPage() override;

    virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
    BOOL OnInitDialog() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    // Limits, the square copy of the width and the enabled state of the crop fields.
    void UpdateControls(BOOL fullScreen, BOOL square);
    void OnButtonLiveVideo();

    // Runs the video tracking dialog; tests replace it (null: the real dialog).
    static std::function<void(CUTContext*)>& dialogHook();

private:
    void build();

    CComboBlkSize* m_comboBlockSize = nullptr;
    QCheckBox* m_checkFullScreen = nullptr;
    QCheckBox* m_checkSquare = nullptr;
    QCheckBox* m_checkAscan = nullptr;
    CEditVTPixel* m_editStartX = nullptr;
    CEditVTPixel* m_editWidthX = nullptr;
    CEditVTPixel* m_editStartY = nullptr;
    CEditVTPixel* m_editWidthY = nullptr;
    QLabel* m_labels[4] = {};
    QPushButton* m_buttonTest = nullptr;
    BOOL m_bFullScreen = 0;
    BOOL m_bSquare = 0;
    BOOL m_bAscanDuringScan = 0;
};
