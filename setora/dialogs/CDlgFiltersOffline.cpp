/*
 * Lets the operator choose the type, pass, order and cut-off of an IIR filter and computes its
 * gain and coefficients into the dialog's members. OnInitDialog fills the controls from the
 * members and then runs OnApply, which reads the controls back and designs; the Apply button and
 * the spin button lead to the same method. The cut-off enters the design as a fraction of the
 * digitising frequency of the A-scan bar. Closing turns the order negative, and its size still
 * restores the choice at the next initialisation.
 */
#include "CDlgFiltersOffline.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/SpinButton.h"
#include "setora/filters/DesignIirFilter.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgMainFrame.h"

#include "platform/StringTable.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const StringTableRegistrar g_filterStrings{
    {Cfg::IdApplyNow, "Click Apply or hit ENTER to validate and configure the hardware"},
};

// A box without a selection yields 0, which OnApply passes on like any other choice.
DWORD selectedData(const CComboBase* box) {
    DWORD data = 0;
    return box->GetData(&data) ? data : 0;
}

} // namespace

CDlgFiltersOffline::CDlgFiltersOffline(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Offline Filters"));
    auto combo = [this](UINT id) {
        auto* c = new CComboBase(this);
        Cfg::setControlId(c, int(id));
        return c;
    };
    m_pFilter = combo(IDC_FILTER);
    m_pPass = combo(IDC_PASS);
    m_pOrder = combo(IDC_ORDER);
    m_pFrequency = new CEditFloat(this);
    Cfg::setControlId(m_pFrequency, IDC_FREQUENCY);
    m_pSpin = new SpinButton(this);
    Cfg::setControlId(m_pSpin, IDC_FREQUENCY_SPIN);
    // OnVScroll redesigns only for a spin button that has a buddy, so this link matters for more
    // than stepping the value.
    m_pSpin->setBuddy(m_pFrequency);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Filter"), m_pFilter);
    form->addRow(QStringLiteral("Pass"), m_pPass);
    form->addRow(QStringLiteral("Order"), m_pOrder);
    auto* frequency = new QHBoxLayout;
    frequency->addWidget(m_pFrequency, 1);
    frequency->addWidget(m_pSpin);
    form->addRow(QStringLiteral("Frequency"), frequency);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The buttons have no clicked connection here; they carry control ids, and OnCommand picks the
    // action by id.
    for (auto [id, text] : {std::pair{Cfg::IdApplyNow, "Apply"}, std::pair{Cfg::IdCancel, "Close"}}) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setAutoDefault(false);
        Cfg::setControlId(b, int(id));
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

BOOL CDlgFiltersOffline::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    m_pFilter->clear();
    m_pFilter->AddStringItem("Bessel", IIR_BESSEL);
    m_pFilter->AddStringItem("Butterworth", IIR_BUTTERWORTH);
    m_pPass->clear();
    m_pPass->AddStringItem("High-pass", IIR_HIGHPASS);
    m_pPass->AddStringItem("Low-pass", IIR_LOWPASS);
    m_pOrder->clear();
    m_pOrder->AddStringItem("2nd", 2);
    m_pOrder->AddStringItem("4th", 4);
    // An item of each box is selected only when the members name one.
    for (CComboBase* box : {m_pFilter, m_pPass, m_pOrder})
        box->setCurrentIndex(-1);
    // The flags hold two choices: the lowest two bits name the filter type and the bits of 0x60
    // the pass. Flags of 0x42 select type 2 and pass 0x40; OnApply joins the two again with an OR.
    m_pFilter->SetData(DWORD(m_nFlags & 3));
    m_pPass->SetData(DWORD(m_nFlags & 0x60));
    // The order is negative after OnCancel, so -4 must still select "4th".
    m_pOrder->SetData(DWORD(std::abs(m_nOrder)));
    m_pFrequency->Init(10, 20000, 10, 100, "Invalid frequency", "kHz");
    m_pFrequency->Set(m_fFrequency);
    // Comes last because OnApply reads every control back into the members; run earlier, it would
    // overwrite them with unset choices.
    OnApply();
    return TRUE;
}

void CDlgFiltersOffline::OnApply() {
    const int order = int(selectedData(m_pOrder));
    const int characteristic = int(selectedData(m_pFilter));
    const int pass = int(selectedData(m_pPass));
    // Typed values outside the limits are designed as typed.
    m_fFrequency = m_pFrequency->GetFloat();
    m_nOrder = order;
    m_nFlags = pass | characteristic;

    // Without a sampling rate, or with a cut-off at or past half of it, the last design stays.
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        const CAscanDlgBar* bar = frame->GetAscanDlgBar();
        const double rate = bar ? double(bar->GetDigFreq()) : 0.0;
        // The cut-off is in kHz and the rate in MHz, so both are brought to Hz: 5000 kHz at 100
        // MHz gives 0.05. At 40 MHz a cut-off of 20000 kHz gives exactly 0.5 and is refused.
        const double corner = rate > 0 ? double(m_fFrequency) * 1e3 / (rate * 1e6) : 0.0;
        // Written as a negated range test so that a corner that is not a number is refused as
        // well.
        if (!(corner > 0 && corner < 0.5))
            return;
        m_dCorner = corner;
    }
    // Without a main frame the corner of an earlier call is used again, so it has to pass the same
    // range test here.
    if (!(m_dCorner > 0 && m_dCorner < 0.5))
        return;
    // An invalid choice designs nothing and leaves the last design.
    DesignIirFilter(m_nOrder, float(m_dCorner), m_nFlags, &m_dGain, m_dXCoeffs, m_dYCoeffs);
}

void CDlgFiltersOffline::OnCancel() {
    // Taking the absolute value first keeps the order negative when the dialog is closed twice: 4
    // becomes -4 and stays -4. The next OnApply replaces it with the order selected in the box.
    m_nOrder = -std::abs(m_nOrder);
    CCfgDialog::reject();
}

// Apply and Close are handled here by id; other commands and notifications go to the base class.
BOOL CDlgFiltersOffline::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        if (id == Cfg::IdApplyNow) {
            OnApply();
            return TRUE;
        }
        if (id == Cfg::IdCancel) {
            OnCancel();
            return TRUE;
        }
    }
    return CCfgDialog::OnCommand(id, code, control);
}

void CDlgFiltersOffline::OnVScroll(UINT code, int position, QWidget* control) {
    auto* spin = qobject_cast<SpinButton*>(control);
    // The base class handles the scroll before OnApply reads the frequency edit. Only the
    // thumb-position code triggers a new design, so other scroll codes cause none.
    CCfgDialog::OnVScroll(code, position, control);
    if (spin && code == Cfg::SbThumbPosition && spin->buddy())
        OnApply();
}
