#pragma once
// CCfgColourPage: the settings page of the amplitude and depth colour palettes: up to 32 entries of a
// colour and the value from which it applies, the no-signal colour, colour and value ramps between two
// entries, values spread over the gates, and palettes saved to and loaded from palette files (".pal"),
// whose static reader and writer the TOFD colour page and the batch palette step share.
#include "setora/framework/CCfgPropertyPage.h"

#include <QString>

class CColorButton;
class CEditColRange;
class CEditColours;
class CEditShort;
class QComboBox;
class QLabel;
class QPushButton;
class UTFn9;

constexpr UINT IDD_COLOUR_PAGE = 11558;

class CCfgColourPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    static constexpr int kRows = 32;

    // palette: the palette to edit first (null: the depth palette when it has entries, else the
    // amplitude palette).
    explicit CCfgColourPage(UTFn9* palette = nullptr, QWidget* parent = nullptr);

    static BOOL SavePalette(const QString& path, UTFn9* palette);
    // Reads a palette file into palette (see ColourRules::readPalette); FALSE leaves it unchanged.
    static BOOL LoadPalette(const QString& path, UTFn9* palette);
    // Saves the page's palette as it stands in the context.
    BOOL SavePalette(const QString& path);
    // Loads a file into the page's palette and reloads the page; the 128-colour legacy file is
    // converted to 32 entries once the operator agrees.
    BOOL LoadPalette(const QString& path);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnSelChangeColPal();
    void OnColourScale();
    void OnRangeScale();
    void OnFill();
    void OnAuto();
    void OnSavePalette();
    void OnLoadPalette();

    // 0 amplitude (percent), 1 depth in millimetres, 2 depth in inches.
    int GetPalKind() const { return m_nPalKind; }
    UTFn9* GetPalette() const { return m_pPalette; }
    UINT GetFillMode() const { return m_nFillMode; }

private:
    void build();
    QWidget* buildRows();
    QWidget* buildFill();
    // The palette of the current kind in the context.
    UTFn9* contextPalette() const;
    // The kind for a box selection: depth in inches while the pulse-echo gates measure in inches.
    int kindFor(int selection) const;
    void setUnits();
    void UpdateScaleMode(UINT mode);
    void ScaleHelper();
    void enableRow(int row, bool on);
    bool rowEnabled(int row) const;
    // The entries edit's count without a message, within 1 to the entries held; 0 for an empty palette.
    int heldCount() const;

    CEditColours* m_editEntries = nullptr;
    CColorButton* m_btnNoSignal = nullptr;
    CColorButton* m_btnColour[kRows] = {};
    CEditColRange* m_editValue[kRows] = {};
    CEditColRange* m_editFillStartValue = nullptr;
    CEditShort* m_editFillStartIndex = nullptr;
    CEditColRange* m_editFillEndValue = nullptr;
    CEditShort* m_editFillEndIndex = nullptr;
    int m_nPalKind = -1;
    UTFn9* m_pPalette;
    UINT m_nFillMode = 0;
    int m_nLastWarned = 0;

    QComboBox* m_comboPalette = nullptr;
    QPushButton* m_btnAuto = nullptr;
    QLabel* m_rowLabel[kRows] = {};
    QWidget* m_fillGroup = nullptr;
    bool m_loaded = false;
};
