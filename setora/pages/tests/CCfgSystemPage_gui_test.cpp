/*
 * Tests how an edit on the system page spreads through the set-up: a velocity changed for one wave
 * type moves to the channels and curves that had that type's old value. The rule is first run on
 * its own over a table of before and after values, then through an open page. The page tests
 * prepare the context with fill, open the page on it, type into the edits and apply. The results
 * are read back from the context, not from the edits.
 */
#include "PageHost.h"

#include "setora/pages/CCfgSystemPage.h"
#include "setora/pages/CCfgSystemRules.h"

namespace {

enum : int {
    kDigBits = 12238,
    kDiscrim = 11648,
    kPrf = 11441,
    kVoltage = 11442,
    kShear = 11218,
    kCouplant = 11220,
    kComp = 11501,
};

class SystemPage : public PageHost {
protected:
    // Channels 1 to 4 with compression, shear, couplant and an odd velocity; curve 1 shear, curve 2
    // compression.
    void fill() {
        ctx()->SetupDefaults(UT_PULSE_ECHO);
        // The defaults may bring fewer than four channels, so the missing ones are appended behind
        // the last.
        while (ctx()->GetNumChannels() < 4)
            ctx()->InsertChannel(ctx()->GetNumChannels() + 1, 1);
        const UTFn10* sys = ctx()->GetSystemInfo();
        // The first three values are read from the system info, so they equal their type's
        // velocity exactly; 4000 stands for a channel that belongs to no type.
        const float v[] = {sys->GetCompVel(), sys->GetShearVel(), sys->GetCouplantVel(), 4000.0f};
        for (int n = 1; n <= 4; ++n)
            ctx()->GetChannel(n)->SetVelocity(v[n - 1]);
        CUTDACCurve shear(1), comp(2);
        shear.SetVelocity(sys->GetShearVel());
        comp.SetVelocity(sys->GetCompVel());
        ctx()->SetDACCurveInfo(shear);
        ctx()->SetDACCurveInfo(comp);
    }
    float vel(int channel) { return ctx()->GetChannel(channel)->GetVelocity(); }
    float curveVel(int id) { return ctx()->GetDACCurve(id)->GetVelocity(); }
};

} // namespace

TEST(SystemRules, AVelocityFollowsTheTypeItHadBeforeTheChange) {
    UTFn10 before;
    before.SetCompVel(5920);
    before.SetShearVel(3240);
    before.SetCouplantVel(1480);
    struct Case {
        float comp, shear, couplant, present, expected;
    };
    const Case cases[] = {
        {5920, 3300, 1480, 3240, 3300}, // shear follows the new shear velocity
        {5920, 3300, 1480, 5920, 5920}, // compression stays compression
        {5920, 5920, 1480, 3240, 5920}, // shear set equal to compression: still the shear one
        {6000, 3240, 1500, 1480, 1500}, // couplant follows
        {6000, 3300, 1500, 4000, 4000}, // no type: kept
    };
    for (const Case& c : cases) {
        // The present value is looked up in before and answered from after. In the first row 3240
        // is the old shear velocity, so the answer is the new one, 3300; 4000 matches none of the
        // three and comes back as it is.
        UTFn10 after = before;
        after.SetCompVel(c.comp);
        after.SetShearVel(c.shear);
        after.SetCouplantVel(c.couplant);
        EXPECT_FLOAT_EQ(SystemRules::followVelocity(c.present, before, after), c.expected) << c.present;
    }
}

TEST_F(SystemPage, ChangedVelocitiesReachEveryChannelAndCurveOfTheirType) {
    fill();
    open({new CCfgSystemPage});
    EXPECT_TRUE(text(kShear).startsWith(QStringLiteral("3240"))) << text(kShear).toStdString();
    type(kShear, QStringLiteral("3300"));
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FLOAT_EQ(ctx()->GetSystemInfo()->GetShearVel(), 3300);
    EXPECT_FLOAT_EQ(vel(1), 5920);
    EXPECT_FLOAT_EQ(vel(2), 3300);
    EXPECT_FLOAT_EQ(vel(3), 1480);
    EXPECT_FLOAT_EQ(vel(4), 4000);
    EXPECT_FLOAT_EQ(curveVel(1), 3300);
    EXPECT_FLOAT_EQ(curveVel(2), 5920);
    EXPECT_EQ(configures, 1);

    // Only the PRF changes: every channel takes it, and the velocities stay with their types.
    type(kPrf, QStringLiteral("2000"));
    // The shear edit still reads 3300 from the first apply, so channel 2 and curve 1 must stay
    // there while the PRF is written.
    apply();
    EXPECT_EQ(ctx()->GetSystemPrf(), 2000);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(ctx()->GetChannel(n)->GetPrf(), 2000) << n;
    EXPECT_FLOAT_EQ(vel(2), 3300);
    EXPECT_FLOAT_EQ(curveVel(1), 3300);
}

TEST_F(SystemPage, ARefusedEntryWritesNothing) {
    fill();
    open({new CCfgSystemPage});
    // The checksum is taken once the page is open, so a difference can come only from the apply.
    // The PRF and shear entries are acceptable alone; the couplant entry is refused, and the two
    // good ones must not be written ahead of it.
    const DWORD crc = ctx()->CRC();
    type(kPrf, QStringLiteral("2000"));
    type(kShear, QStringLiteral("3300"));
    type(kCouplant, QStringLiteral("99999"));
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(ctx()->CRC(), crc);
    EXPECT_EQ(configures, 0);
}

TEST_F(SystemPage, TheBitDepthBoxFollowsTheCapabilities) {
    struct Case {
        const char* what;
        DWORD mask;
        int stored;
        bool enabled;
        int chosenIndex; // -1: leave the box
        int expected;
    };
    // Bit n of the mask offers a depth of n bits: bits 8 and 12 fill the box with two entries, and
    // index 1 is the 12.
    const Case cases[] = {
        {"one depth: disabled, the stored depth kept", 0, 12, false, -1, 12},
        {"two depths: the chosen one written", (1u << 8) | (1u << 12), 8, true, 1, 12},
    };
    for (const Case& c : cases) {
        fill();
        // The mask and the stored depth are set before the page opens, because the state of the
        // box is checked straight after opening.
        ctx()->GetCaps()->Record().DigBitsMask = c.mask;
        ctx()->GetSystemInfo()->SetDigitiserBits(c.stored);
        open({new CCfgSystemPage});
        auto* box = byId<QComboBox>(active(), kDigBits);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.what;
        if (c.chosenIndex >= 0)
            box->setCurrentIndex(c.chosenIndex);
        apply();
        EXPECT_TRUE(messages.isEmpty()) << c.what << messages.join('|').toStdString();
        EXPECT_EQ(ctx()->GetSystemInfo()->GetDigitiserBits(), c.expected) << c.what;
    }
}
