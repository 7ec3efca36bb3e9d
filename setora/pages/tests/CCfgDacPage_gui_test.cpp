/*
 * Works the DAC page through its controls and then reads the curves in the context to see what was
 * really saved. Each test first calls fill(), which stores curve 1 and detaches the channels from
 * it, and then openOn(), which puts the page in a sheet beside a channel page and activates it
 * with a chosen curve. Input goes in by control number, and an apply or an immediate choice
 * carries it to the context. Refusals are recognised by the collected messages, by unchanged
 * points and by the configure count.
 */
#include "PageHost.h"

#include "setora/controls/CfgHelpText.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgDacPage.h"

#include <QApplication>

namespace {

// kRange1 and kGain1 are the first of consecutive runs, one control for each point: row r is at
// kRange1 + r, so kRange1 + 2 is point #3 and kGain1 + 15 is point #16.
enum : int {
    kVelocity = 12122,
    kVelocityType = 11415,
    kPoints = 11440,
    kCurve = 11172,
    kUnits = 11414,
    kRange1 = 11192,
    kGain1 = 11028,
    kNew = 11439,
    kDelete = 11669,
};

class DacPage : public PageHost {
protected:
    // A set-up of the technique with curve 1 of four points at 10, 20, 30 and 40 mm, 5, 10, 15 and
    // 20 dB, at the compression velocity.
    void fill(int technique) {
        ctx()->SetupDefaults(technique);
        // No channel may refer to a curve at the start, because a curve in use can't be deleted.
        // Tests that need a user of curve 1 assign it themselves.
        for (UTFn7& c : ctx()->Channels()) {
            c.SetRectifyType(2);
            c.SetDACCurveID(0);
        }
        CUTDACCurve curve(1);
        curve.SetDACUnits(DAC_MM);
        // The velocity has to equal one of the listed types; with any other the type box stays
        // empty and an apply is refused.
        curve.SetVelocity(ctx()->GetSystemInfo()->GetCompVel());
        const CUTDACPoint points[] = {{10, 5}, {20, 10}, {30, 15}, {40, 20}};
        curve.SetDACPoints(4, points);
        ctx()->SetDACCurveInfo(curve);
    }
    // The DAC page beside a channel page of the template, showing curve (0: none).
    void openOn(int curve, UINT channelTemplate = IDD_CHAN_PAN_MULTI) {
        page = new CCfgDacPage;
        open({page, new CCfgChanPanPage(channelTemplate)});
        // The sheet carries the curve number, so it is set before the page is activated and fills
        // its controls.
        sheet->SetDac(curve);
        page->OnSetActive();
    }
    CUTDACCurve* curve(int id) { return ctx()->GetDACCurve(id); }
    // Returns a copy, which later changes to the curve don't touch. The curve must exist, as there
    // is no check for null here.
    std::vector<CUTDACPoint> points(int id) { return curve(id)->Points(); }
    // Rows count from 0, and the range box stands for the whole row.
    bool rowOn(int row) { return edit(kRange1 + row)->isEnabled(); }

    CCfgDacPage* page = nullptr;
};

} // namespace

TEST_F(DacPage, MorePointsStartAsCopiesOfTheLastOne) {
    fill(UT_PULSE_ECHO);
    openOn(1);
    ASSERT_EQ(page->selectedCurve(), 1);
    EXPECT_EQ(byId<QComboBox>(active(), kVelocityType)->currentIndex(), int(VEL_COMPRESSION));
    EXPECT_EQ(text(kRange1 + 3), QStringLiteral("40mm"));
    EXPECT_FALSE(rowOn(4));
    // Going from four points to six fills the two new rows with 40 mm and 20 dB. Equal ranges
    // don't count as falling, so the apply goes through without a message.
    type(kPoints, QStringLiteral("6"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const std::vector<CUTDACPoint> p = points(1);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[4], CUTDACPoint(40, 20));
    EXPECT_EQ(p[5], CUTDACPoint(40, 20));
    EXPECT_TRUE(rowOn(5));
    EXPECT_FALSE(rowOn(6));
    EXPECT_EQ(sheet->GetDac(), 1);
    EXPECT_EQ(configures, 1);
}

TEST_F(DacPage, FallingRangesAreRefusedButTheVelocityAndUnitsStay) {
    fill(UT_PULSE_ECHO);
    openOn(1);
    // With three points and the third range at 15, the ranges run 10, 20, 15 and fall at point #3.
    type(kPoints, QStringLiteral("3"));
    type(kRange1 + 2, QStringLiteral("15"));
    chooseIndex(kVelocityType, int(VEL_SHEAR));
    // Earlier input may have left messages or configures behind; clearing them makes the counts
    // below belong to the change of units alone.
    messages.clear();
    configures = 0;
    chooseIndex(kUnits, 0); // µs: applied at once, and refused
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Points #2 (20.0) and #3 (15.0) need correcting")))
        << messages[0].toStdString();
    // The curve keeps all four old points, third one included, although the velocity and units
    // from the same attempt were stored.
    EXPECT_EQ(points(1).size(), 4u);
    EXPECT_EQ(points(1)[2], CUTDACPoint(30, 15));
    EXPECT_FLOAT_EQ(curve(1)->GetVelocity(), ctx()->GetSystemInfo()->GetShearVel());
    EXPECT_EQ(curve(1)->GetDACUnits(), int(DAC_US));
    EXPECT_EQ(configures, 0);
}

TEST_F(DacPage, NewCurvesStopAtTheHardwaresCount) {
    fill(UT_PULSE_ECHO);
    ctx()->RemoveDACCurve(1);
    // A count of 4 allows three curves: the fourth click is the one refused.
    ctx()->GetCaps()->Record().NumDACs = 4;
    // New curves take their units from the gate units, so inches here must come back as DAC_INCH.
    ctx()->SetPEGateUnits(GATE_INCH);
    openOn(0);
    for (int expected = 1; expected <= 3; ++expected) {
        click(kNew);
        EXPECT_EQ(page->selectedCurve(), expected);
        ASSERT_TRUE(curve(expected));
        EXPECT_EQ(curve(expected)->GetNumDACPoints(), 4);
        EXPECT_EQ(curve(expected)->GetDACUnits(), int(DAC_INCH));
        EXPECT_FLOAT_EQ(curve(expected)->GetVelocity(), ctx()->GetSystemInfo()->GetCompVel());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    click(kNew);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Hardware can not support any more DAC curves!"));
    EXPECT_EQ(ctx()->GetNumDACCurves(), 3);
    EXPECT_EQ(byId<QComboBox>(active(), kCurve)->count(), 3);
}

TEST_F(DacPage, ACurveInUseIsKeptAndAFreeOneGoesOnYes) {
    fill(UT_PULSE_ECHO);
    while (ctx()->GetNumChannels() < 3)
        ctx()->InsertChannel(ctx()->GetNumChannels() + 1, 1);
    // Two channels use the curve and the message names only the later one, channel 3.
    ctx()->GetChannel(2)->SetDACCurveID(1);
    ctx()->GetChannel(3)->SetDACCurveID(1);
    openOn(1);
    click(kDelete);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("DAC Curve #1 can not be deleted - it is in use by channel 3"));
    EXPECT_TRUE(curve(1));

    for (UTFn7& c : ctx()->Channels())
        c.SetDACCurveID(0);
    messages.clear();
    // Answering no must leave the curve in place; only the second click, answered with yes,
    // removes it and leaves the page on no curve with its rows disabled.
    answer = IDNO;
    click(kDelete);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Are you sure you wish to delete DAC Curve #1 ?"));
    EXPECT_TRUE(curve(1));
    answer = IDYES;
    click(kDelete);
    EXPECT_FALSE(curve(1));
    EXPECT_EQ(page->selectedCurve(), 0);
    EXPECT_EQ(text(kPoints), QStringLiteral("0"));
    EXPECT_FALSE(rowOn(0));
}

TEST_F(DacPage, TheSingleChannelSetupKeepsChannelOnesVelocityWithTheCurve) {
    struct Case {
        const char* what;
        bool channelOne;
    };
    for (const Case c : {Case{"with channel 1", true}, Case{"without channel 1", false}}) {
        fill(UT_TOFD);
        ctx()->GetChannel(1)->SetVelocity(4000);
        if (!c.channelOne)
            ctx()->Channels().front().SetID(2);
        // The ID is read after the possible renumbering, so the lookup at the end finds the same
        // channel in both cases: 1 in the first, 2 in the second.
        const int id = ctx()->GetChannelID(0);
        openOn(1, IDD_CHAN_PAN_SINGLE);
        ASSERT_TRUE(page->velocityAsNumber()) << c.what;
        // isVisibleTo() asks whether the box would show once the page does. Plain visibility would
        // also be false merely because the window isn't shown.
        EXPECT_FALSE(byId<QComboBox>(active(), kVelocityType)->isVisibleTo(page));
        type(kVelocity, QStringLiteral("5920"));
        apply();
        EXPECT_TRUE(messages.isEmpty()) << c.what << messages.join('|').toStdString();
        EXPECT_FLOAT_EQ(curve(1)->GetVelocity(), 5920) << c.what;
        // The velocity follows the curve only into a channel numbered 1. Renumbered to 2, the same
        // channel keeps its 4000.
        EXPECT_FLOAT_EQ(ctx()->GetChannel(id)->GetVelocity(), c.channelOne ? 5920.0f : 4000.0f) << c.what;
    }
}

TEST_F(DacPage, AVelocityOfNoListedTypeMustBeChosen) {
    fill(UT_PULSE_ECHO);
    // The couplant velocity is neither the compression nor the shear one, so no type can be
    // selected for it.
    curve(1)->SetVelocity(ctx()->GetSystemInfo()->GetCouplantVel());
    openOn(1);
    EXPECT_EQ(byId<QComboBox>(active(), kVelocityType)->currentIndex(), -1);
    // 12 would be a valid first range, below the 20 that follows, so the refusal can only come
    // from the missing velocity type.
    type(kRange1, QStringLiteral("12"));
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Select the material velocity type")));
    EXPECT_EQ(points(1)[0], CUTDACPoint(10, 5));
    EXPECT_EQ(configures, 0);
}

TEST_F(DacPage, ApplyWhileTheCurveBoxHasTheFocusSavesNothing) {
    fill(UT_PULSE_ECHO);
    openOn(1);
    // A widget gets the keyboard focus only in a shown, active window; without these two calls the
    // focus check below would fail.
    host.show();
    QApplication::setActiveWindow(&host);
    auto* box = byId<QComboBox>(active(), kCurve);
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    type(kRange1, QStringLiteral("12"));
    // The apply reports success although it saves nothing. The typed 12 stays in its box, and the
    // second apply, with the focus moved away from the curve box, stores it.
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(points(1)[0], CUTDACPoint(10, 5));
    EXPECT_EQ(configures, 0);
    edit(kRange1)->setFocus();
    EXPECT_TRUE(page->OnApply());
    EXPECT_EQ(points(1)[0], CUTDACPoint(12, 5));
}

TEST_F(DacPage, HelpLinesNameTheRow) {
    fill(UT_PULSE_ECHO);
    openOn(1);
    QString shown;
    // The sink keeps a reference to the local string, so it has to be removed before the test
    // returns.
    Cfg::setStatusSink([&](const QString& t) { shown = t; });
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {kRange1 + 2, "Enter the range in mm for DAC point #3"},
        {kGain1 + 15, "Enter the gain in dB for DAC point #16"},
        {kUnits, "Select the timebase units for this DAC curve"},
        {kNew, "Create a new DAC curve"},
    };
    for (const Case& c : cases) {
        // Emptied each time so that a call which sets no text can't pass on the previous line.
        shown.clear();
        EXPECT_TRUE(page->SetHelpText(c.id)) << c.id;
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(page->SetHelpText(0));
    Cfg::setStatusSink(nullptr);
}
