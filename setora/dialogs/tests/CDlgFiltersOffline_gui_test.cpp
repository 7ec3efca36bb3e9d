/*
 * Drives the offline filter dialog over a bar that supplies the sampling rate, and checks the
 * design it leaves in its public members. The tests choose a filter, a pass and an order, enter a
 * frequency in kHz and press Apply; the dialog turns the frequency into a fraction of the sampling
 * rate and computes gain and coefficients from it. The bar needs its channel before a design,
 * because the rate comes from there. Input that cannot be designed leaves the last good corner,
 * gain and coefficients in place.
 */
#include "setora/dialogs/CDlgFiltersOffline.h"

#include "BarHost.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/SpinButton.h"
#include "setora/filters/DesignIirFilter.h"

#include <QAbstractButton>
#include <QTest>

#include <algorithm>

namespace {

class FiltersOfflineTest : public barhost::BarHost {
protected:
    CComboBase* box(CDlgFiltersOffline& dlg, UINT id) {
        return qobject_cast<CComboBase*>(dlg.GetDlgItem(id));
    }
    CEditFloat* frequency(CDlgFiltersOffline& dlg) {
        return qobject_cast<CEditFloat*>(dlg.GetDlgItem(CDlgFiltersOffline::IDC_FREQUENCY));
    }
    void choose(CDlgFiltersOffline& dlg, UINT id, const QString& text) {
        CComboBase* b = box(dlg, id);
        // findText gives -1 for a text that is not in the list, which would clear the selection,
        // so the text has to match an entry exactly.
        b->setCurrentIndex(b->findText(text));
    }
    void apply(CDlgFiltersOffline& dlg) {
        qobject_cast<QAbstractButton*>(dlg.GetDlgItem(Cfg::IdApplyNow))->click();
    }
    // Butterworth low-pass of the order at the frequency, applied.
    void design(CDlgFiltersOffline& dlg, const QString& order, const QString& kHz) {
        choose(dlg, CDlgFiltersOffline::IDC_FILTER, QStringLiteral("Butterworth"));
        choose(dlg, CDlgFiltersOffline::IDC_PASS, QStringLiteral("Low-pass"));
        choose(dlg, CDlgFiltersOffline::IDC_ORDER, order);
        frequency(dlg)->setText(kHz);
        // Apply comes last, so that it finds all four inputs in place.
        apply(dlg);
    }
};

} // namespace

TEST_F(FiltersOfflineTest, OpensWithNothingChosenAndDesignsAtTheBarsSamplingRate) {
    showChannel(100.0f, 0);
    ASSERT_FLOAT_EQ(bar->GetDigFreq(), 100.0f);
    CDlgFiltersOffline dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Offline Filters"));
    for (UINT id :
         {CDlgFiltersOffline::IDC_FILTER, CDlgFiltersOffline::IDC_PASS, CDlgFiltersOffline::IDC_ORDER})
        EXPECT_EQ(box(dlg, id)->currentIndex(), -1) << id;
    EXPECT_EQ(dlg.m_nFlags, 0);
    EXPECT_DOUBLE_EQ(dlg.m_dGain, 1.0) << "nothing valid designed";
    EXPECT_DOUBLE_EQ(dlg.m_dCorner, 0.0005) << "50 kHz at 100 MHz";

    design(dlg, QStringLiteral("2nd"), QStringLiteral("50"));
    EXPECT_EQ(dlg.m_nOrder, 2);
    EXPECT_EQ(dlg.m_nFlags, IIR_BUTTERWORTH | IIR_LOWPASS);
    EXPECT_FLOAT_EQ(dlg.m_fFrequency, 50.0f);
    EXPECT_DOUBLE_EQ(dlg.m_dCorner, 0.0005);
    double gain = 0, x[11], y[10];
    ASSERT_EQ(DesignIirFilter(2, 0.0005f, IIR_BUTTERWORTH | IIR_LOWPASS, &gain, x, y), 1);
    EXPECT_DOUBLE_EQ(dlg.m_dGain, gain);
    // A filter of order n has n + 1 x and n y coefficients, so for the 2nd order three and two are
    // compared; the rest of the arrays is not looked at.
    EXPECT_TRUE(std::equal(x, x + 3, dlg.m_dXCoeffs));
    EXPECT_TRUE(std::equal(y, y + 2, dlg.m_dYCoeffs));
}

TEST_F(FiltersOfflineTest, CloseLeavesTheOrderNegativeAndReopeningSelectsIt) {
    showChannel(100.0f, 0);
    CDlgFiltersOffline dlg;
    dlg.show();
    design(dlg, QStringLiteral("4th"), QStringLiteral("200"));
    const double gain = dlg.m_dGain;
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(Cfg::IdCancel))->click();
    EXPECT_FALSE(dlg.isVisible());
    // Closing negates the order, so the sign tells a closed dialog while the size still holds the
    // choice: 4 becomes -4.
    EXPECT_EQ(dlg.m_nOrder, -4);
    EXPECT_DOUBLE_EQ(dlg.m_dGain, gain) << "Close keeps the design";

    CDlgFiltersOffline again;
    // Only the order, flags and frequency are handed over, and before show, since opening reads
    // them. The gain is not copied, so an equal gain further down proves that the filter was
    // designed anew.
    again.m_nOrder = dlg.m_nOrder;
    again.m_nFlags = dlg.m_nFlags;
    again.m_fFrequency = dlg.m_fFrequency;
    again.show();
    EXPECT_EQ(box(again, CDlgFiltersOffline::IDC_ORDER)->currentText(), QStringLiteral("4th"));
    EXPECT_EQ(box(again, CDlgFiltersOffline::IDC_FILTER)->currentText(), QStringLiteral("Butterworth"));
    EXPECT_EQ(box(again, CDlgFiltersOffline::IDC_PASS)->currentText(), QStringLiteral("Low-pass"));
    EXPECT_EQ(again.m_nOrder, 4) << "opening designs the chosen filter again";
    EXPECT_DOUBLE_EQ(again.m_dGain, gain);
}

TEST_F(FiltersOfflineTest, SpinningStepsTenKilohertzAndClampsWhileTypedValuesAreDesignedAsTyped) {
    showChannel(100.0f, 0);
    CDlgFiltersOffline dlg;
    dlg.show();
    // Starts one step below the upper end of the spin range: the first click reaches 20000, the
    // second stays there, and the two down clicks give 19990 and 19980.
    design(dlg, QStringLiteral("2nd"), QStringLiteral("19990"));
    auto* spin = qobject_cast<SpinButton*>(dlg.GetDlgItem(CDlgFiltersOffline::IDC_FREQUENCY_SPIN));
    ASSERT_TRUE(spin);
    struct Step {
        bool up;
        float kHz;
    } steps[] = {{true, 20000}, {true, 20000}, {false, 19990}, {false, 19980}};
    for (const Step& s : steps) {
        spin->click(s.up);
        EXPECT_FLOAT_EQ(frequency(dlg)->GetFloat(), s.kHz);
        EXPECT_FLOAT_EQ(dlg.m_fFrequency, s.kHz) << "each click designs at once";
        // kHz to Hz, then divided by the 100 MHz rate: 20000 kHz gives 0.2.
        EXPECT_DOUBLE_EQ(dlg.m_dCorner, s.kHz * 1e3 / 100e6);
        // The spin button is put back to its middle position after each click, so it has room to
        // move either way on the next one.
        EXPECT_EQ(spin->position(), 50);
    }
    // 25000 is above what the spin button reaches but still below half of the rate, so it is
    // designed: 25 MHz / 100 MHz = 0.25.
    frequency(dlg)->setText(QStringLiteral("25000"));
    apply(dlg);
    EXPECT_FLOAT_EQ(dlg.m_fFrequency, 25000.0f) << "no message, no clamping";
    EXPECT_DOUBLE_EQ(dlg.m_dCorner, 0.25);
    EXPECT_TRUE(messageBoxCalls().empty());
}

TEST_F(FiltersOfflineTest, ANewDesignNeedsASamplingRateAndACornerBelowHalfOfIt) {
    showChannel(100.0f, 0);
    CDlgFiltersOffline dlg;
    dlg.show();
    design(dlg, QStringLiteral("2nd"), QStringLiteral("1000"));
    const double gain = dlg.m_dGain;
    const double y0 = dlg.m_dYCoeffs[0];
    ASSERT_DOUBLE_EQ(dlg.m_dCorner, 0.01);
    // 60 MHz is past half of the sampling rate, 0 and a negative frequency are no cut-off at all.
    for (const char* kHz : {"60000", "50000", "0", "-10"}) {
        // The order differs from the 2nd of the good design, so a new design would show in the
        // gain and the coefficient. 50000 is exactly half of the rate and is refused as well.
        design(dlg, QStringLiteral("4th"), QString::fromLatin1(kHz));
        EXPECT_DOUBLE_EQ(dlg.m_dCorner, 0.01) << kHz;
        EXPECT_DOUBLE_EQ(dlg.m_dGain, gain) << kHz;
        EXPECT_DOUBLE_EQ(dlg.m_dYCoeffs[0], y0) << kHz;
    }
    // A bar that has no sampling rate.
    showChannel(0.0f, 0);
    ASSERT_FLOAT_EQ(bar->GetDigFreq(), 0.0f);
    // 2000 kHz would be a valid corner at 100 MHz, so only the missing rate stands in the way. The
    // dialog has stayed open, which shows that it asks the bar at each design and not just on
    // opening.
    design(dlg, QStringLiteral("4th"), QStringLiteral("2000"));
    EXPECT_DOUBLE_EQ(dlg.m_dCorner, 0.01);
    EXPECT_DOUBLE_EQ(dlg.m_dGain, gain);
}
