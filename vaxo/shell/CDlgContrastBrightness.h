#pragma once
// CDlgContrastBrightness: "Contrast / Brightness": two sliders (-100 to 100 %) that change a scan
// view's palette while they move, with a preview of the view's grey ramp. OK keeps the values,
// Cancel gives the view back the values it had, Default sets both to 0.
#include "setora/framework/CCfgDialog.h"

class CVAXOView;
class QLineEdit;
class QSlider;

class CDlgContrastBrightness : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 135,
        IDC_CONTRAST = 1015,
        IDC_CONTRAST_TEXT = 1016,
        IDC_BRIGHTNESS = 1018,
        IDC_BRIGHTNESS_TEXT = 1020,
        IDC_DEFAULT = 1022,
        IDC_PREVIEW = 1030
    };

    explicit CDlgContrastBrightness(CVAXOView* view, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // A slider moved (slider null: neither, as the first update does).
    void OnHScroll(QSlider* slider);
    void OnDefault();
    void OnOK();
    void OnCancel();

    int GetContrast() const { return m_nContrast; }
    int GetBrightness() const { return m_nBrightness; }
    QSlider* ContrastSlider() const { return m_pContrast; }
    QSlider* BrightnessSlider() const { return m_pBrightness; }
    QString ContrastText() const;
    QString BrightnessText() const;
    // A value as the dialog shows it: "+25%", "-40%", "+0%".
    static QString PercentText(int value);

protected:
    void reject() override { OnCancel(); }
    void accept() override { OnOK(); }

private:
    void update();

    CVAXOView* m_pView;
    int m_nContrast = 0;
    int m_nBrightness = 0;
    int m_nShownContrast = -9999;
    int m_nShownBrightness = -9999;
    int m_nOldContrast = 0;
    int m_nOldBrightness = 0;
    QSlider* m_pContrast;
    QSlider* m_pBrightness;
    QLineEdit* m_pContrastText;
    QLineEdit* m_pBrightnessText;
    QWidget* m_pPreview;
};
