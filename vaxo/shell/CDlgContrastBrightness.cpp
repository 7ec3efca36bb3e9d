/*
 * Previews contrast and brightness on a scan view while its sliders move. A slider change goes
 * through OnHScroll, which stores the value, to update, which rewrites the changed text, applies
 * the palette and repaints the preview. While dragging, only the palette is applied; the view's
 * own contrast and brightness are set by OnOK or OnCancel. The values read in the constructor are
 * kept for Cancel.
 */
#include "CDlgContrastBrightness.h"

#include "shell/CVAXOView.h"

#include "platform/ColorRef.h"
#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

// The preview: palette entries 116 to 243 of the view, in 128 bands.
class RampPreview : public QWidget {
public:
    RampPreview(QWidget* parent, CVAXOView* view) : QWidget(parent), m_view(view) { setMinimumSize(256, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        // Each band ends where the next begins, so rounding leaves no gaps. At a width of 300 the
        // first three bands cover 0 to 2, 2 to 4 and 4 to 7.
        for (int i = 0; i < 128; ++i) {
            // Without a view the bands run through plain greys from 0 to 254 in steps of 2.
            const COLORREF c = m_view ? m_view->GetPalette().GetEntry(116 + i) : RGB(2 * i, 2 * i, 2 * i);
            p.fillRect(QRect(w * i / 128, 0, w * (i + 1) / 128 - w * i / 128, height()), colorRefToQColor(c));
        }
    }

private:
    CVAXOView* m_view;
};

QSlider* percentSlider(QWidget* parent, UINT id) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(-100, 100);
    s->setTickInterval(10);
    s->setTickPosition(QSlider::TicksBelow);
    s->setPageStep(10);
    Cfg::setControlId(s, id);
    return s;
}

QLineEdit* valueText(QWidget* parent, UINT id) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(60);
    Cfg::setControlId(e, id);
    return e;
}

} // namespace

CDlgContrastBrightness::CDlgContrastBrightness(CVAXOView* view, QWidget* parent)
    : CCfgDialog(IDD, parent ? parent : view), m_pView(view) {
    setWindowTitle(QStringLiteral("Contrast / Brightness"));
    // The old values stay fixed for the dialog's life, while the current ones follow the sliders.
    m_nContrast = m_nOldContrast = view ? view->GetContrast() : 0;
    m_nBrightness = m_nOldBrightness = view ? view->GetBrightness() : 0;
    m_pContrast = percentSlider(this, IDC_CONTRAST);
    m_pContrast->setToolTip(
        QStringLiteral("Adjust the image contrast using the left/right cursor keys or mouse"));
    m_pBrightness = percentSlider(this, IDC_BRIGHTNESS);
    m_pBrightness->setToolTip(
        QStringLiteral("Adjust the image brightness using the left/right cursor keys or mouse"));
    m_pContrastText = valueText(this, IDC_CONTRAST_TEXT);
    m_pBrightnessText = valueText(this, IDC_BRIGHTNESS_TEXT);
    m_pPreview = new RampPreview(this, view);
    Cfg::setControlId(m_pPreview, IDC_PREVIEW);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), Cfg::IdOk);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), Cfg::IdCancel);
    QPushButton* reset = buttons->addButton(QStringLiteral("Default"), QDialogButtonBox::ResetRole);
    reset->setToolTip(QStringLiteral("Reset the contrast & brightness to the defaults"));
    Cfg::setControlId(reset, IDC_DEFAULT);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgContrastBrightness::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgContrastBrightness::OnCancel);
    connect(reset, &QPushButton::clicked, this, &CDlgContrastBrightness::OnDefault);
    connect(m_pContrast, &QSlider::valueChanged, this, [this] { OnHScroll(m_pContrast); });
    connect(m_pBrightness, &QSlider::valueChanged, this, [this] { OnHScroll(m_pBrightness); });
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Contrast"), this), 0, 0);
    grid->addWidget(m_pContrast, 0, 1);
    grid->addWidget(m_pContrastText, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Brightness"), this), 1, 0);
    grid->addWidget(m_pBrightness, 1, 1);
    grid->addWidget(m_pBrightnessText, 1, 2);
    grid->addWidget(m_pPreview, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);
}

QString CDlgContrastBrightness::PercentText(int value) {
    return QString::asprintf("%+d%%", value);
}

QString CDlgContrastBrightness::ContrastText() const {
    return m_pContrastText->text();
}

QString CDlgContrastBrightness::BrightnessText() const {
    return m_pBrightnessText->text();
}

BOOL CDlgContrastBrightness::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    // Blocked so that placing the sliders does not run OnHScroll for each of them; the single call
    // below does the first update.
    const QSignalBlocker a(m_pContrast), b(m_pBrightness);
    m_pContrast->setValue(m_nContrast);
    m_pBrightness->setValue(m_nBrightness);
    // Null matches neither slider, so no value is read back. The shown values start at -9999,
    // outside the slider range, so both texts are filled and the palette is applied once.
    OnHScroll(nullptr);
    return TRUE;
}

void CDlgContrastBrightness::OnHScroll(QSlider* slider) {
    if (slider == m_pContrast)
        m_nContrast = m_pContrast->value();
    else if (slider == m_pBrightness)
        m_nBrightness = m_pBrightness->value();
    update();
}

// Compares the current values with those last shown, so a call that changes nothing leaves the
// view alone. This hides QWidget::update, which is the one called on the preview.
void CDlgContrastBrightness::update() {
    bool changed = false;
    if (m_nBrightness != m_nShownBrightness) {
        m_pBrightnessText->setText(PercentText(m_nBrightness));
        m_nShownBrightness = m_nBrightness;
        changed = true;
    }
    if (m_nContrast != m_nShownContrast) {
        m_pContrastText->setText(PercentText(m_nContrast));
        m_nShownContrast = m_nContrast;
        changed = true;
    }
    if (!changed)
        return;
    // The palette is applied before the preview is repainted, because the preview reads its
    // colours from the view's palette.
    if (m_pView)
        m_pView->ApplyPalette(m_nContrast, m_nBrightness);
    m_pPreview->update();
}

void CDlgContrastBrightness::OnDefault() {
    {
        // The signals are blocked while both sliders go to 0, and the explicit calls below then
        // take over the values. From +20 and -30 the view passes through 0 and -30 before it
        // reaches 0 and 0.
        const QSignalBlocker a(m_pContrast), b(m_pBrightness);
        m_pContrast->setValue(0);
        m_pBrightness->setValue(0);
    }
    OnHScroll(m_pContrast);
    OnHScroll(m_pBrightness);
}

void CDlgContrastBrightness::OnOK() {
    if (m_pView) {
        m_pView->SetContrast(m_nContrast);
        m_pView->SetBrightness(m_nBrightness);
    }
    done(IDOK);
}

// If contrast was +10 on opening and was dragged to +40, the current value returns to 10, differs
// from the shown 40, and update applies the palette with 10 again. If nothing differs from what is
// shown, the palette is not applied.
void CDlgContrastBrightness::OnCancel() {
    m_nContrast = m_nOldContrast;
    m_nBrightness = m_nOldBrightness;
    if (m_pView) {
        m_pView->SetContrast(m_nOldContrast);
        m_pView->SetBrightness(m_nOldBrightness);
    }
    update();
    done(IDCANCEL);
}
