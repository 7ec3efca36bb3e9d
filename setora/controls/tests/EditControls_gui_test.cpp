/*
 * Drives the real edit controls as a user or dialog would, by setting values, typing, pressing
 * keys and scrolling, then checks the text shown and the values read back. Each control is built
 * on the fixture's Owner, which supplies the capabilities record and collects the commands sent to
 * it. Refusal messages go to a responder installed in SetUp and gather in a list, so no test waits
 * on a real box. Both lists keep growing during a test, so a test that checks several cases must
 * clear them in between.
 */
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "outside/corvat/CUTCaps.h"
#include "platform/MessageBox.h"
#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CEditCaps.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CEditShort.h"

namespace {

// An owner that records what its controls tell it.
class Owner : public QWidget, public Cfg::MessageTarget, public Cfg::ContextOwner {
public:
    CUTContext* GetUTContextPtr() const override { return nullptr; }
    CUTCaps* GetUTCaps() const override { return caps; }
    // Null stands for an owner without a capabilities record. The pointer is borrowed, so the
    // record has to outlive the controls that consult it.
    CUTCaps* caps = nullptr;
    BOOL OnCommand(UINT id, UINT code, QWidget*) override {
        commands.append({id, code});
        return TRUE;
    }
    void OnVScroll(UINT, int, QWidget*) override {}
    QList<QPair<UINT, UINT>> commands;
};

class EditControls : public ::testing::Test {
protected:
    void SetUp() override {
        // The responder captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed. Answering IDOK lets the calling control carry on at once.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
    }
    void TearDown() override { setMessageBoxResponder(nullptr); }
    QStringList messages;
    Owner owner;
};

} // namespace

TEST_F(EditControls, ShowsValuesOnTheirGridWithUnits) {
    CEditGateStart gate(&owner);
    gate.SetUnits(" mm");
    gate.Set(25.0f);
    EXPECT_EQ(gate.text(), "25 mm");
    // The 0.1 grid rounds with a bias just under one half: 25.25 * 10 + 0.49 is 252.99, whose
    // floor 252 gives 25.2.
    gate.Set(25.25f);
    EXPECT_EQ(gate.text(), "25.2 mm");
    // 2500 is accepted in millimetres. Changing to inches lowers the maximum to 1000, and the text
    // already shown must follow it without another Set.
    gate.Set(2500.0f);
    gate.SetUnits("\"");
    EXPECT_EQ(gate.text(), "1000\"");
    EXPECT_EQ(gate.maximum(), 1000);

    CEditColRange range(&owner);
    range.SetUnits(2);
    range.Set(12.346f);
    EXPECT_EQ(range.text(), "12.35 \"");
    range.SetUnits(0);
    range.Set(50.0f);
    EXPECT_EQ(range.text(), "50 %");

    CEditGain gain(&owner); // no capabilities record: open limits, the 0.5 grid still applies
    // Set returns 1 because the value was not clamped. Rounding to the grid does not count as
    // clamping: 10.3 * 2 + 0.49 is 21.09, so 21 half steps give 10.5.
    EXPECT_EQ(gain.Set(10.3f), 1);
    EXPECT_EQ(gain.text(), "10.5 dB");
}

TEST_F(EditControls, ValidatedReadsAndTheirMessages) {
    struct Case {
        CEditBase* edit;
        const char* typed;
        BOOL ok;
        const char* message; // expected refusal text, or null
    };
    CEditDelay delay(&owner);
    CEditThreshold threshold(&owner);
    CEditShort shortEdit(&owner);
    shortEdit.Init(0, 32000);
    CEditFloat floatEdit(&owner);
    floatEdit.Init(0, 5, 0.25f, 0, nullptr, " V");
    CEditGain gain(&owner);
    CEditGateWidth width(&owner);
    width.SetUnits(" mm");
    const char* delayMsg = "Please enter a Probe Delay between 0µs and 200µs";
    const char* thresholdMsg = "Please enter a threshold level between 1% and 100%";
    const char* shortMsg = "Please enter a value between 0 and 32000";
    const char* floatMsg = "Please enter a value between 0.00 V and 5.00 V";
    Case cases[] = {
        {&delay, "199.99 µs", TRUE, nullptr},
        {&delay, "250", FALSE, delayMsg},
        {&threshold, "", FALSE, thresholdMsg},
        {&threshold, "100 %", TRUE, nullptr},
        {&threshold, "abc", FALSE, thresholdMsg},
        {&shortEdit, "70000", FALSE, shortMsg}, // outside 16 bits: never wrapped to 4464
        {&shortEdit, "32001", FALSE, shortMsg},
        {&shortEdit, "32000", TRUE, nullptr},
        {&floatEdit, "nan", FALSE, floatMsg},
        {&floatEdit, "inf", FALSE, floatMsg},
        {&floatEdit, "5.01", FALSE, floatMsg},
        {&floatEdit, "2.5 V", TRUE, nullptr},
        {&gain, "10.3", TRUE, nullptr},
        {&width, "0.5", FALSE, "Please enter a Gate Width between 1.0 mm and 3000.0 mm"},
    };
    for (const Case& c : cases) {
        // Without this, a refusal from an earlier case would still be listed and break the
        // comparison for the next one.
        messages.clear();
        c.edit->setText(QString::fromUtf8(c.typed));
        float f = -1;
        short s = -1;
        // Get is overloaded on the pointer type, so the threshold and short controls are read
        // through a short and the others through a float.
        BOOL ok = dynamic_cast<CEditShort*>(c.edit) || dynamic_cast<CEditThreshold*>(c.edit)
                      ? c.edit->Get(&s, 1)
                      : c.edit->Get(&f, 1);
        EXPECT_EQ(ok, c.ok) << c.typed;
        if (c.message) {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.typed;
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.typed;
        }
    }
    // The value as typed reaches the caller even when refused; an unreadable text leaves it alone.
    shortEdit.setText("32001");
    short s = 0;
    EXPECT_FALSE(shortEdit.Get(&s, 1));
    EXPECT_EQ(s, 32001);
    shortEdit.setText("70000");
    // 7 is a marker: 70000 does not fit a short, so the refused read must leave it in place,
    // unlike the 32001 above.
    s = 7;
    EXPECT_FALSE(shortEdit.Get(&s, 1));
    EXPECT_EQ(s, 7);
    // 10.3 is stored as typed, not rounded.
    gain.setText("10.3");
    float g = 0;
    EXPECT_TRUE(gain.Get(&g, 1));
    EXPECT_FLOAT_EQ(g, 10.3f);
}

TEST_F(EditControls, UnvalidatedReadsGiveZeroForNoNumber) {
    CEditShort shortEdit(&owner);
    CEditLong longEdit(&owner);
    longEdit.Init(0, 100000);
    CEditFloat floatEdit(&owner);
    shortEdit.setText("mm");
    EXPECT_EQ(shortEdit.GetShort(), 0);
    short s = 5;
    EXPECT_TRUE(shortEdit.Get(&s, 0));
    EXPECT_EQ(s, 0);
    longEdit.setText("70000");
    EXPECT_EQ(longEdit.GetLong(), 70000); // the full 32-bit value
    floatEdit.setText("nan");
    EXPECT_EQ(floatEdit.GetFloat(), 0);
    EXPECT_TRUE(messages.isEmpty());
    // An empty error text refuses silently.
    CEditFloat silent(&owner);
    // Init was not called, so the control has no error text, and 5000 lies outside the limits it
    // starts with.
    silent.setText("5000");
    float f = 0;
    EXPECT_FALSE(silent.Get(&f, 1));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditControls, FloatInitRules) {
    CEditFloat edit(&owner);
    // The step 0.25 needs two decimals, and these also format the limits in the error text. With 0
    // passed as the fourth argument, the big step comes out as 25.
    edit.Init(0, 5, 0.25f, 0, nullptr, " V");
    EXPECT_EQ(edit.decimals(), 2);
    EXPECT_FLOAT_EQ(edit.bigStep(), 25);
    EXPECT_EQ(edit.GetErrorString(), "Please enter a value between 0.00 V and 5.00 V");
    edit.Set(2.5f);
    EXPECT_EQ(edit.text(), "2.5 V");
    // Set reports clamping with 0, the reverse of EditRules::constrainFloat, which returns 1 when
    // it clamps.
    EXPECT_EQ(edit.Set(7.0f), 0); // shown clamped
    EXPECT_EQ(edit.text(), "5 V");
}

TEST_F(EditControls, PageDownStepsByTheBigStepAndApplies) {
    CEditGain gain(&owner);
    gain.Set(20.0f);
    // The page key moves by the big step of 6, from 20 to 14. The single command recorded
    // afterwards shows that the key applies the value and that the earlier Set sent nothing.
    QTest::keyClick(&gain, Qt::Key_PageDown);
    EXPECT_EQ(gain.text(), "14 dB");
    ASSERT_EQ(owner.commands.size(), 1);
    EXPECT_EQ(owner.commands[0].first, Cfg::IdApplyNow);
    QTest::keyClick(&gain, Qt::Key_PageUp);
    EXPECT_EQ(gain.text(), "20 dB");
    // Position 1 selects the small step of 0.5, where a page key uses 6.
    gain.OnVScroll(Cfg::SbLineUp, 1, nullptr);
    EXPECT_EQ(gain.text(), "20.5 dB");
}

TEST_F(EditControls, TypedCharactersAreFiltered) {
    CEditShort edit(&owner);
    // With the starting limits both the letter and the minus are dropped as they are typed. A
    // negative minimum given to Init is what admits the minus.
    QTest::keyClicks(&edit, "1a-2");
    EXPECT_EQ(edit.text(), "12");
    edit.clear();
    edit.Init(-10, 10);
    QTest::keyClicks(&edit, "-5");
    EXPECT_EQ(edit.text(), "-5");
    EXPECT_EQ(edit.allowedCharacters().count(QLatin1Char('-')), 1);
    // A second Init with a negative minimum must not add another minus to the allowed characters.
    edit.Init(-10, 10);
    EXPECT_EQ(edit.allowedCharacters().count(QLatin1Char('-')), 1);
}

TEST_F(EditControls, StepsOfTheIntegerMembers) {
    CEditTxRx txrx(&owner);
    txrx.Set(short(3), nullptr);
    // The scroll code alone sets the direction here: page up with position -5 still goes from 3 to
    // 4.
    txrx.OnVScroll(Cfg::SbPageUp, -5, nullptr); // position ignored
    EXPECT_EQ(txrx.text(), "4");
    txrx.OnVScroll(Cfg::SbPageDown, 5, nullptr);
    EXPECT_EQ(txrx.text(), "3");
    CEditAxes axes(&owner);
    axes.Set(short(4), nullptr);
    axes.OnVScroll(Cfg::SbLineUp, 1, nullptr);
    EXPECT_EQ(axes.text(), "4"); // clamped to 4
    axes.OnVScroll(Cfg::SbLineDown, -1, nullptr);
    EXPECT_EQ(axes.text(), "3");
    CEditVTPixel pixel(&owner);
    pixel.Init(0, 100);
    pixel.SetStep(4);
    // 13 is not a multiple of the step 4, so the nearest multiple 12 is shown, and one line up
    // then gives 16.
    pixel.Set(short(13), nullptr);
    EXPECT_EQ(pixel.text(), "12");
    pixel.OnVScroll(Cfg::SbLineUp, 1, nullptr);
    EXPECT_EQ(pixel.text(), "16");
    CEditThreshold threshold(&owner);
    threshold.Set(short(50), " dB"); // its own suffix
    EXPECT_EQ(threshold.text(), "50 %");
}

TEST_F(EditControls, CapabilityLimitsComeFromTheOwnersRecord) {
    CUTCaps caps;
    caps.Record().MinGain = -10;
    caps.Record().MaxGain = 80;
    caps.Record().MinHT = 50;
    caps.Record().MaxHT = 400;
    caps.Record().HTResolution = 25;
    // The record is declared before the controls, so they are destroyed first and never see it
    // gone.
    owner.caps = &caps;
    CEditGain gain(&owner);
    gain.setText("81");
    float g = 0;
    EXPECT_FALSE(gain.Get(&g, 1));
    EXPECT_EQ(messages, QStringList{"Please enter a Gain between -10dB and 80dB"});
    CEditVoltage volts(&owner);
    // 130 is cut down to a multiple of the resolution 25, giving 125. A line step then moves by
    // one resolution unit to 150.
    volts.Set(short(130), nullptr);
    EXPECT_EQ(volts.text(), "125 V");
    volts.OnVScroll(Cfg::SbLineUp, 1, nullptr);
    EXPECT_EQ(volts.text(), "150 V");
    // The page step down from 150 ends at 50, which is also MinHT.
    volts.OnVScroll(Cfg::SbPageDown, -10, nullptr);
    EXPECT_EQ(volts.text(), "50 V");
}
