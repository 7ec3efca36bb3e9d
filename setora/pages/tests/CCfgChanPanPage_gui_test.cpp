/*
 * Drives the channel page through its controls and checks the context behind it, the gate slots
 * and the messages shown. A test builds the context with setup, adjusts its channels and then
 * calls open, which puts the page in a sheet, so changes made to the channels before open are what
 * the page loads. Typed values reach the context on apply, while function choices and the store
 * box act at once. The messages and configures of the host show what was refused and what was
 * passed on.
 */
#include "PageHost.h"

#include <QCheckBox>
#include <QPushButton>

#include "platform/Profile.h"
#include "setora/pages/CCfgChanPanPage.h"

namespace {

// The channel page in the settings view's modeless sheet, on a real settings document.
class ChanPanPage : public PageHost {
protected:
    void TearDown() override {
        PageHost::TearDown();
        // NavigationDeleteAndAdd writes this entry to silence the delete question. Left behind, it
        // would silence the question in later tests too.
        Profile::deleteKey(QStringLiteral("Warnings"), QStringLiteral("ChannelDelete"));
    }

    // A fresh set-up of technique t whose channels use a listed rectifier.
    CUTContext* setup(int technique) {
        ctx()->SetupDefaults(technique);
        for (UTFn7& c : ctx()->Channels())
            c.SetRectifyType(2);
        return ctx();
    }
    UTFn7* chan(int n) { return ctx()->GetChannel(n); }

    void open(UINT templateId = IDD_CHAN_PAN_MULTI) {
        page = new CCfgChanPanPage(templateId);
        PageHost::open({page});
    }
    QCheckBox* check(int id) { return byId<QCheckBox>(page, id); }
    // Picks the item by its data and not by its row, so the order of the list does not matter. A
    // failed ASSERT leaves only this helper; the calling test carries on.
    void choose(int comboId, int data) {
        auto* combo = byId<QComboBox>(page, comboId);
        const int i = combo->findData(data);
        ASSERT_GE(i, 0) << comboId << " " << data;
        chooseIndex(comboId, i);
    }

    CCfgChanPanPage* page = nullptr;
};

enum : int {
    kGain = 11428,
    kPulse = 11430,
    kTx = 11417,
    kRx = 11214,
    kTxX = 11564,
    kRxX = 12060,
    kTxY = 11567,
    kRxY = 12062,
    kTxAngle = 11569,
    kRxAngle = 12064,
    kStart1 = 11235,
    kFunction1 = 11433,
    kFunction2 = 11418,
    kStore1 = 12149,
    kGate2 = 11422,
    kCorrection = 12006,
    kVelocityType = 11215,
};

} // namespace

TEST_F(ChanPanPage, LoadingFillsTheGateSlotsByTheirRules) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool interfaceOn;
        ChanPanRules::GateSlots expected;
        int gatesLeft;
    };
    // Gate -3 comes with the set-up and is in every count. In the last case -3, -1, 1 and 2 all
    // remain, which makes 4.
    const Case cases[] = {
        {"three measurement gates lose the third", {1, 2, 3}, true, {{1, 2}}, 3 /* -3, 1, 2 */},
        {"an enabled interface keeps the first gate", {-1, 1, 2}, true, {{-1, 1}}, 3 /* -3, -1, 1 */},
        {"a disabled interface is hidden", {-1, 1, 2}, false, {{1, 2}}, 4},
    };
    for (const Case& c : cases) {
        setup(UT_CORR_MULTI_ENC);
        UTFn7* ch = chan(1);
        // The set-up's own gate 1 goes first, so that the ids of the case alone decide which
        // measurement gates exist.
        ch->RemoveGate(1);
        for (int id : c.ids)
            ch->AddGate(id)->SetDisplayMode(id == -1 ? 7 : 2);
        if (CUTGate* g = ch->GetGate(-1))
            g->Enable(c.interfaceOn);
        open();
        // No apply is made before these checks: loading alone fills the slots and removes the
        // surplus gates from the channel.
        EXPECT_EQ(page->gateSlots(), c.expected) << c.what;
        EXPECT_EQ(chan(1)->GetNumGates(), c.gatesLeft) << c.what;
        // Slot 0 is cyan for the interface gate and yellow for a measurement gate.
        EXPECT_EQ(page->gate1Colour(), c.expected.id[0] == -1 ? QColor(0, 255, 255) : QColor(255, 255, 0));
    }
}

TEST_F(ChanPanPage, InterfaceSwitchMovesTheGateBetweenSlots) {
    setup(UT_CORR_MULTI_ENC);
    chan(1)->GetGate(1)->SetDisplayMode(2);
    open();
    ASSERT_EQ(page->gateSlots(), (ChanPanRules::GateSlots{{1, 0}}));

    type(11500, QStringLiteral("20"));
    // Takes effect without an apply. The slots go from {1, 0} to {-1, 1}: the new interface gate
    // takes the first slot and gate 1 moves to the second.
    choose(kFunction1, 7);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(page->gateSlots(), (ChanPanRules::GateSlots{{-1, 1}}));
    const CUTGate* iface = chan(1)->GetGate(-1);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(iface->IsEnabled());
    // The interface gate created by the switch starts with type 1 and threshold 75, and the
    // channel's DAC trigger is set to 1 along with it.
    EXPECT_EQ(iface->GetGateType(), 1);
    EXPECT_EQ(iface->GetThreshold(), 75);
    EXPECT_EQ(chan(1)->GetDACTrigger(), 1);
    EXPECT_TRUE(check(kGate2)->isChecked());
    EXPECT_TRUE(chan(1)->GetGate(1)->IsEnabled());

    // The measurement gate came into gate 2 with its first function, TOFD; leaving TOFD mode asks for
    // the receive X again.
    EXPECT_EQ(chan(1)->GetGate(1)->GetDisplayMode(), 0);
    EXPECT_TRUE(page->IsTofdMode());
    type(kRxX, QStringLiteral("0"));
    choose(kFunction2, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    choose(kFunction1, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(page->gateSlots(), (ChanPanRules::GateSlots{{1, 0}}));
    // Switching back disables the interface gate but leaves it in the channel, while gate 1
    // returns to the first slot.
    ASSERT_TRUE(chan(1)->GetGate(-1));
    EXPECT_FALSE(chan(1)->GetGate(-1)->IsEnabled());
    EXPECT_EQ(chan(1)->GetGate(1)->GetDisplayMode(), 2);
}

TEST_F(ChanPanPage, SaveStopsAtTheFirstRefusedValue) {
    setup(UT_CORR_MULTI_ENC);
    open();
    // Taken after open, so that any configuring done while the page opens is not counted.
    const int before = configures;
    // Three edits wait together: a valid transmit probe, a gain that is refused and a pulse width
    // that is refused. One message appears, about the gain, and the probe keeps its id 1, so a
    // refused save does not write the valid value either.
    type(kTx, QStringLiteral("3"));
    type(kGain, QStringLiteral("999"));
    type(kPulse, QStringLiteral("99999"));
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("80"))) << messages[0].toStdString();
    EXPECT_EQ(chan(1)->GetTxProbeInfo()->GetID(), 1);
    EXPECT_EQ(configures, before);

    messages.clear();
    // With the gain put right, the pulse width becomes the first refusal. The probe is still not
    // written.
    type(kGain, QStringLiteral("40"));
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("500"))) << messages[0].toStdString();
    EXPECT_EQ(chan(1)->GetTxProbeInfo()->GetID(), 1);

    messages.clear();
    type(kPulse, QStringLiteral("200"));
    apply();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(chan(1)->GetTxProbeInfo()->GetID(), 3);
    EXPECT_FLOAT_EQ(chan(1)->GetGain(), 40);
    EXPECT_EQ(chan(1)->GetPulseWidth(), 200);
    // The two refused saves configured nothing; the accepted one did so once.
    EXPECT_EQ(configures, before + 1);
}

TEST_F(ChanPanPage, PeakGateInMicrosecondsSwitchesToMillimetresKeepingTheNumbers) {
    setup(UT_CORR_MULTI_ENC);
    // A peak function needs distance units, so the save changes the channel from microseconds to
    // millimetres. The typed 12.5 is not converted: it stays 12.5 and is now read as millimetres.
    chan(1)->SetUnits(GATE_US);
    open();
    choose(kFunction1, 2);
    type(kStart1, QStringLiteral("12.5"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(chan(1)->GetUnits(), GATE_MM);
    EXPECT_FLOAT_EQ(chan(1)->GetGate(1)->GetGateStart(), 12.5f);
    EXPECT_EQ(page->GetGateUnits(), GATE_MM);
}

TEST_F(ChanPanPage, StorageGateFollowsStoreAscan) {
    setup(UT_CORR_MULTI_ENC);
    chan(1)->GetGate(1)->SetDisplayMode(2);
    open();
    // Each click acts without an apply. The first creates storage gate 11 enabled, the second
    // removes the gate altogether instead of disabling it.
    check(kStore1)->click();
    EXPECT_TRUE(chan(1)->GetGate(11) && chan(1)->GetGate(11)->IsEnabled());
    check(kStore1)->click();
    EXPECT_FALSE(chan(1)->GetGate(11));
}

TEST_F(ChanPanPage, SingleModeWritesTheTransmitProbeAsReceiver) {
    setup(UT_CORR_ENC);
    chan(1)->GetGate(1)->SetDisplayMode(4);
    open(IDD_CHAN_PAN_SINGLE);
    ASSERT_FALSE(page->IsTwinMode());
    type(kTxX, QStringLiteral("15"));
    type(kTxY, QStringLiteral("-5"));
    type(kTxAngle, QStringLiteral("10"));
    // The receive fields get values unlike the transmit ones. In single mode they must be ignored:
    // the receiver ends with 15, -5 and 10, not with 99, 99 and 60.
    type(kRx, QStringLiteral("7"));
    type(kRxX, QStringLiteral("99"));
    type(kRxY, QStringLiteral("99"));
    type(kRxAngle, QStringLiteral("60"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const CUTProbe* rx = chan(1)->GetRxProbeInfo();
    EXPECT_EQ(rx->GetID(), chan(1)->GetTxProbeInfo()->GetID());
    EXPECT_FLOAT_EQ(rx->GetOffsetX(), 15);
    EXPECT_FLOAT_EQ(rx->GetOffsetY(), -5);
    EXPECT_FLOAT_EQ(rx->GetAngle(), 10);
}

TEST_F(ChanPanPage, TofdSeparationPlacesBothProbes) {
    setup(UT_TOFD);
    open(IDD_CHAN_PAN_SINGLE);
    ASSERT_TRUE(page->IsTofdMode());
    // In TOFD mode the transmit X field holds the distance between the probes, and the receive X
    // field stays empty.
    EXPECT_EQ(edit(kTxX)->text().toFloat(), 50);
    EXPECT_TRUE(edit(kRxX)->text().isEmpty());
    // The sign is dropped and the distance halved: -80 puts the transmitter at -40 and the
    // receiver at 40.
    type(kTxX, QStringLiteral("-80"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FLOAT_EQ(chan(1)->GetTxProbeInfo()->GetOffsetX(), -40);
    EXPECT_FLOAT_EQ(chan(1)->GetRxProbeInfo()->GetOffsetX(), 40);
    // Reloading replaces the typed -80, so the 80 shown is worked out from the stored offsets.
    page->LoadContext();
    EXPECT_EQ(edit(kTxX)->text().toFloat(), 80);
}

TEST_F(ChanPanPage, TofdChannelWithoutItsRecordLoadsAndSaves) {
    setup(UT_TOFD);
    // The page has to cope with a missing record: the correction box is disabled, and saving
    // neither fails nor creates a record.
    chan(1)->RemoveTofdInfo();
    open(IDD_CHAN_PAN_SINGLE);
    EXPECT_FALSE(check(kCorrection)->isEnabled());
    type(kGain, QStringLiteral("42"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FLOAT_EQ(chan(1)->GetGain(), 42);
    EXPECT_FALSE(chan(1)->GetTofdInfo());
}

TEST_F(ChanPanPage, NegativeAngleIsStoredAsSkew180) {
    setup(UT_CORR_MULTI_ENC);
    open();
    // A negative angle is split into its size and a skew of 180, and loading joins the two again
    // into -45.
    type(kTxAngle, QStringLiteral("-45"));
    apply();
    EXPECT_FLOAT_EQ(chan(1)->GetTxProbeInfo()->GetAngle(), 45);
    EXPECT_FLOAT_EQ(chan(1)->GetTxProbeInfo()->GetSkew(), 180);
    page->LoadContext();
    EXPECT_EQ(edit(kTxAngle)->text().toFloat(), -45);
}

TEST_F(ChanPanPage, VelocityTypeWithoutSelectionIsRefusedWithAMessage) {
    setup(UT_CORR_MULTI_ENC);
    open();
    // An index of -1 clears the selection of the combo box.
    byId<QComboBox>(page, kVelocityType)->setCurrentIndex(-1);
    type(kGain, QStringLiteral("44"));
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("velocity type")));
    // The typed 44 is valid, but the gain keeps the 30 of the set-up because the refused velocity
    // type stops the save before it is written.
    EXPECT_FLOAT_EQ(chan(1)->GetGain(), 30);
}

TEST_F(ChanPanPage, NavigationDeleteAndAdd) {
    setup(UT_CORR_MULTI_ENC);
    // Leaves channels 1 to 3, so stepping back from 1 has to wrap to 3 and stepping on from 3 to
    // 1.
    doc.GetUTContext()->RemoveChannel(4);
    open();
    click(11434); // Prev on channel 1 of 3
    EXPECT_EQ(sheet->GetChannel(), 3);
    EXPECT_TRUE(sheet->windowTitle().contains(QStringLiteral("plate.set - Channel 3")));
    click(11436);
    EXPECT_EQ(sheet->GetChannel(), 1);

    answer = IDNO;
    click(11541);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Do you really want to delete channel 1"));
    EXPECT_EQ(doc.GetUTContext()->GetNumChannels(), 3);

    messages.clear();
    // A 0 here turns the question off, so the next delete goes ahead without asking.
    Profile::writeInt(QStringLiteral("Warnings"), QStringLiteral("ChannelDelete"), 0);
    click(11436);
    click(11436); // channel 3
    click(11541);
    EXPECT_TRUE(messages.isEmpty());
    // Channel 3 was the last one, so after its deletion the page falls back to channel 2. The add
    // below then makes a new channel 3 and shows it.
    EXPECT_EQ(doc.GetUTContext()->GetNumChannels(), 2);
    EXPECT_EQ(sheet->GetChannel(), 2);

    click(11548);
    EXPECT_EQ(doc.GetUTContext()->GetNumChannels(), 3);
    EXPECT_EQ(sheet->GetChannel(), 3);
}

TEST_F(ChanPanPage, TheLastChannelCannotBeDeleted) {
    setup(UT_CORR_ENC);
    open();
    EXPECT_FALSE(byId<QPushButton>(page, 11541)->isEnabled());
    // The button is disabled, so a click would do nothing. Calling the handler directly reaches
    // the check it makes for itself.
    page->OnDelete();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Delete Error!\n\nAt least one channel must be defined"));
    EXPECT_EQ(doc.GetUTContext()->GetNumChannels(), 1);
}
