#pragma once
// CCfgTofdColourPage: the settings page of the colour table TOFD scans are shown with, one colour per
// signed amplitude step from -100 % to +100 %. An entry is picked with the slider or on the colour strip,
// its colour changed in the colour dialog, ramps are built between two amplitudes, and the table is
// saved to and loaded from palette files. Every change goes straight into the table.
#include "setora/framework/CCfgPropertyPage.h"

#include "outside/vunlib/CPalette.h"
#include "outside/vunlib/VunGeometry.h"

#include <QString>

class CEditFloat;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class UTFn9;

constexpr UINT IDD_TOFD_COLOUR_PAGE = 12020;

class CCfgTofdColourPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    // table: the table to edit (null: the context's TOFD colour table).
    explicit CCfgTofdColourPage(UTFn9* table = nullptr, QWidget* parent = nullptr);
    ~CCfgTofdColourPage() override;

    // Takes the table, builds the palette and ranges the slider over its entries.
    void SetColourTable(UTFn9* table);
    UTFn9* GetColourTable() const { return m_pTable; }
    // Builds palette (null: the page's own) from the table, entry i at palette index i + offset; FALSE
    // without a table.
    BOOL BuildPalette(CPalette* palette = nullptr);
    const CPalette& GetPalette() const { return m_Palette; }

    // The amplitude text of entry i (see TofdColourRules::ampText).
    const QString& GetAmpText(int i);
    int GetIndex(float amplitude) const;
    int GetIndex(const QString& text) const;
    // The entry under a point of the page, or -1 off the colour strip.
    int GetIndex(CPoint p) const;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnHScroll();
    void OnEdit();
    void OnFill();
    void OnScale();
    void OnLoad();
    void OnSave();

    QSlider* slider() const { return m_slider; }
    QWidget* strip() const { return m_strip; }

private:
    // The strip's mouse and the slider's Enter key; TRUE when consumed.
    bool filterEvent(QObject* watched, QEvent* event);
    // The application-wide key filter; removed before the page's children go.
    QObject* m_pKeyHook = nullptr;
    void build();
    int entries() const;
    // The strip's colours, band by band.
    void paintStrip();
    // Shows the information of the slider's entry (blank without entries).
    void showInformation();
    // Sets the slider to the entry under a point of the strip; the entry, or -1.
    int pointAt(const QPoint& stripPoint);

    CEditFloat* m_editStart = nullptr;
    CEditFloat* m_editEnd = nullptr;
    QSlider* m_slider = nullptr;
    BOOL m_bFill = FALSE;
    CPalette m_Palette;
    UTFn9* m_pTable;

    QWidget* m_strip = nullptr;
    QCheckBox* m_checkFill = nullptr;
    QGroupBox* m_fillGroup = nullptr;
    QLabel* m_red = nullptr;
    QLabel* m_green = nullptr;
    QLabel* m_blue = nullptr;
    QLabel* m_amplitude = nullptr;
    QString m_ampText;
};
