#pragma once
// CDlgBatchPalette: File > Batch Process > Colour Palette: the depth and amplitude colour tables of
// every listed scan take the colours, the values or both of a source's tables (a ".pal" palette file,
// or a scan or settings file), and each scan is saved where it was.
#include "batch/CDlgBatchBase.h"

#include "outside/corvat/UTFn9.h"

class QCheckBox;
class QLineEdit;

class CDlgBatchPalette : public CDlgBatchBase {
public:
    static constexpr UINT IDD = 1215;
    static constexpr UINT IDC_PATH = 1262;
    static constexpr UINT IDC_BROWSE = 1263;
    static constexpr UINT IDC_DEPTH = 1264;
    static constexpr UINT IDC_AMPLITUDE = 1265;
    static constexpr UINT IDC_COLOURS = 1266;
    static constexpr UINT IDC_VALUES = 1267;

    explicit CDlgBatchPalette(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnProcess() override;
    QString ProcessFile(const QString& path, int row) override;

    void OnBrowse();
    // Reads the source's palettes; an error text, or empty. Depth and Amplitude then show which it has.
    QString LoadPalette(const QString& path);

    void SetSource(const QString& path);
    void SetParts(BOOL colours, BOOL values);
    BOOL IsDepth() const { return m_bDepth; }
    BOOL IsAmplitude() const { return m_bAmplitude; }

private:
    void ReadControls();
    void ShowFlags();

    QLineEdit* m_pPath = nullptr;
    QCheckBox* m_pDepth = nullptr;
    QCheckBox* m_pAmplitude = nullptr;
    QCheckBox* m_pColours = nullptr;
    QCheckBox* m_pValues = nullptr;
    QString m_strPath;
    BOOL m_bAmplitude = FALSE;
    BOOL m_bDepth = FALSE;
    BOOL m_bColours = TRUE;
    BOOL m_bValues = TRUE;
    UTFn9 m_DepthPalette;
    UTFn9 m_AmpPalette;
};
