// The capability combo boxes as widgets: filled from the capabilities and the context of the page they
// sit on (or of the current settings document), selected by value, stepped by the keyboard.
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTDACCurve.h"
#include "outside/corvat/UTFn15.h"
#include "outside/corvat/UTFn6.h"
#include "outside/corvat/UTFn7.h"
#include "platform/MessageBox.h"
#include "setora/controls/CComboBase.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgContext.h"

namespace {

// Given to the averages combo so that the command recorded by the page can be matched to its
// sender.
constexpr UINT kComboId = 1234;

// A page that gives its controls a context and records the commands they send.
class Page : public QWidget, public Cfg::MessageTarget, public Cfg::ContextOwner {
public:
    CUTContext* GetUTContextPtr() const override { return context; }
    // A page whose context is null reports null capabilities as well, which lets a test take both
    // away by clearing one pointer.
    CUTCaps* GetUTCaps() const override { return context ? context->GetCaps() : nullptr; }
    BOOL OnCommand(UINT id, UINT code, QWidget*) override {
        // Commands are kept in order of arrival, so a test can tell one notification from several
        // or from none.
        commands.append({id, code});
        return TRUE;
    }
    void OnVScroll(UINT, int, QWidget*) override {}

    CUTContext* context = nullptr;
    QList<QPair<UINT, UINT>> commands;
};

// A context with channels of the given ids, DAC curves of the given numbers and named axes.
CUTContext makeContext(const QList<int>& channels, const QList<int>& curves, const QStringList& axes) {
    CUTContext c;
    // Clearing first keeps whatever a new context holds by default out of the expected lists; the
    // curves are cleared for the same reason.
    c.Channels().clear();
    for (int id : channels)
        c.SetChannelInfo(id, UTFn7());
    c.m_DACCurves.clear();
    for (int id : curves)
        c.SetDACCurveInfo(CUTDACCurve(id));
    // The axis count is set before the loop, which fetches each axis by index to name it.
    c.GetManip()->SetNumAxes(int(axes.size()));
    for (int i = 0; i < axes.size(); ++i)
        c.GetManip()->GetAxis(i)->SetName(axes[i]);
    return c;
}

// Collects the texts in list order, so a single comparison checks content, order and count
// together.
QStringList items(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

class ComboControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers each message box with OK, so a refused value does not leave the test waiting for
        // a user.
        setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
        page.context = &context;
    }
    void TearDown() override {
        // Both hooks outlive a test body, and two tests install lambdas that refer to their own
        // locals, so they are removed before another test can call them.
        setMessageBoxResponder(nullptr);
        Cfg::setCurrentContextResolver(nullptr);
    }

    // The channel ids are given out of order on purpose: the lists must show them ascending. The
    // context is declared before the page that points to it, so it is destroyed after it.
    CUTContext context = makeContext({7, 2, 5}, {1, 3}, {"Scan", "Index", "Rotate"});
    Page page;
};

} // namespace

TEST_F(ComboControls, ChannelListShowsTheContextsChannelsInOrder) {
    CComboAscanChan combo(&page);
    EXPECT_EQ(combo.Init(), 1);
    EXPECT_EQ(items(combo), QStringList({"2", "5", "7"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    short value = -1;
    struct Case {
        short set;
        BOOL result;
        short got;
    };
    // Channel 9 is closest to 7 yet yields 2, the first item: this list matches ids exactly and
    // falls back to the start, still returning TRUE.
    for (const Case& c : {Case{5, TRUE, 5}, Case{7, TRUE, 7}, Case{0, TRUE, 2}, Case{9, TRUE, 2}}) {
        EXPECT_EQ(combo.Set(c.set), c.result) << c.set;
        EXPECT_EQ(combo.Get(&value, 1), TRUE);
        EXPECT_EQ(value, c.got) << c.set;
    }

    // Init keeps the selected index, cut to the new channel count.
    combo.Set(short(7));
    // Assigning into the same object keeps the page's pointer valid. Channel 7 stood at index 2,
    // which the one-item list no longer has, so index 0 is expected.
    context = makeContext({4}, {}, {});
    combo.Init();
    EXPECT_EQ(items(combo), QStringList({"4"}));
    EXPECT_EQ(combo.currentIndex(), 0);

    // Without a context nothing is listed and nothing is read.
    page.context = nullptr;
    EXPECT_EQ(combo.Init(), 0);
    EXPECT_EQ(combo.count(), 0);
    // The preset 42 shows that Get returns TRUE here without writing to its output.
    value = 42;
    EXPECT_EQ(combo.Get(&value, 1), TRUE);
    EXPECT_EQ(value, 42);
}

TEST_F(ComboControls, DacListShowsTheCurvesBelowTheCapabilitiesCount) {
    struct Case {
        int numDacs;
        QList<int> curves;
        QStringList listed;
    };
    // A curve is listed when its number is below NumDACs: curve 3 shows with a count of 4 and is
    // dropped with a count of 3.
    const Case cases[] = {
        {4, {1, 3}, {"1", "3"}},
        {3, {1, 3}, {"1"}},
        {8, {2, 3, 7}, {"2", "3", "7"}},
        {4, {}, {}},
        {0, {1}, {}},
    };
    for (const Case& c : cases) {
        context = makeContext({1}, c.curves, {});
        context.GetCaps()->Record().NumDACs = c.numDacs;
        CComboDAC combo(&page);
        EXPECT_EQ(combo.Init(), 1);
        EXPECT_EQ(items(combo), c.listed) << c.numDacs;
        // Init returns 1 even for an empty list; it is the disabled state that tells the user
        // there is no curve to choose.
        EXPECT_EQ(combo.isEnabled(), !c.listed.isEmpty()) << c.numDacs;
    }

    context = makeContext({1}, {1, 3, 6}, {});
    context.GetCaps()->Record().NumDACs = 8;
    CComboDAC combo(&page);
    combo.Init();
    short value = 0;
    // Nearest, the later item on ties.
    for (auto [set, got] : {std::pair{2, 3}, {4, 3}, {5, 6}, {0, 1}, {100, 6}}) {
        // 2 is one away from both 1 and 3 and takes the later, 3; 4 is nearer to 3 than to 6; 0
        // and 100 land on the ends.
        EXPECT_EQ(combo.Set(short(set)), TRUE);
        EXPECT_EQ(combo.Get(&value, 1), TRUE);
        EXPECT_EQ(value, got) << set;
    }
    // Having no selection makes Get fail here, unlike the channel list without a context, where it
    // succeeds and writes nothing.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.Get(&value, 1), FALSE);
}

TEST_F(ComboControls, ScanAxisListNamesTheManipulatorsAxes) {
    CComboScanAxis combo(&page);
    EXPECT_EQ(combo.Init(), 1);
    EXPECT_EQ(items(combo), QStringList({"Scan (Axis 1)", "Index (Axis 2)", "Rotate (Axis 3)"}));

    short index = -1;
    // The value is the zero-based index although the text counts from one: 2 selects "Rotate (Axis
    // 3)".
    EXPECT_EQ(combo.Set(short(2)), TRUE);
    EXPECT_EQ(combo.Get(&index, 1), TRUE);
    EXPECT_EQ(index, 2);
    // Init keeps an index still listed...
    combo.Init();
    EXPECT_EQ(combo.currentIndex(), 2);
    // ...else selects the first.
    context.GetManip()->SetNumAxes(2);
    combo.Init();
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
    // An index beyond the axes selects the first and fails.
    combo.Set(short(1));
    // Index 1 was selected just before, so the 0 checked next comes from the failed call and is
    // not left over.
    EXPECT_EQ(combo.Set(short(5)), FALSE);
    EXPECT_EQ(combo.currentIndex(), 0);

    // Init with a context of its own.
    CUTContext other = makeContext({1}, {}, {"X"});
    // The page's own context still has two axes, so the single item proves that the context passed
    // in takes precedence.
    combo.Init(&other);
    EXPECT_EQ(items(combo), QStringList({"X (Axis 1)"}));
}

TEST_F(ComboControls, ScanUnitsByTechnique) {
    struct Case {
        UTTechniqueType technique;
        bool inches;
    };
    const Case cases[] = {{UT_TOFD, false},           {UT_PULSE_ECHO, false}, {UT_CORR_MULTI_ENC, true},
                          {UT_ENCODED, false},        {UT_CORR_VT, true},     {UT_LINE_SCAN, false},
                          {UT_CORR_ENC, true},        {UT_CORR_POLAR, true},  {UT_CORR_MULTI_VT, true},
                          {UT_CORR_MULTI_POLAR, true}};
    for (const Case& c : cases) {
        CComboScanUnits combo(&page);
        combo.Init(c.technique);
        QStringList want{"Millimetres (mm)", QString::fromUtf8("Degrees (°)")};
        if (c.inches)
            want << "Inches (\")";
        EXPECT_EQ(items(combo), want) << c.technique;

        // Starts as a unit that no list here contains, so reading degrees back proves that Get
        // wrote it.
        AxisUnit unit = AXIS_COUNTS;
        // Inches are appended after degrees, so degrees keep index 1 in both forms of the list and
        // one expectation serves every technique.
        EXPECT_EQ(combo.Set(AXIS_DEGREES), 1);
        EXPECT_EQ(combo.Get(&unit, 1), TRUE);
        EXPECT_EQ(unit, AXIS_DEGREES);
        // A unit not listed selects the first item.
        EXPECT_EQ(combo.Set(c.inches ? AXIS_COUNTS : AXIS_INCH), 0) << c.technique;
        // Degrees were selected before, so reading millimetres shows that the refused unit moved
        // the selection to the first item.
        EXPECT_EQ(combo.Get(&unit, 1), TRUE);
        EXPECT_EQ(unit, AXIS_MM);
    }
}

TEST_F(ComboControls, MotorControlAndTechniqueByDataWord) {
    CComboMtrCtrl motor(&page);
    motor.Init(0);
    EXPECT_EQ(items(motor), QStringList({"Motorised", "Encoder", "Simulate"}));
    DriveType drive = DRIVE_MOTOR;
    // Set returns the item's index, not its data word: Simulate carries 4 but stands at 2.
    EXPECT_EQ(motor.Set(DRIVE_SIMULATE), 2);
    EXPECT_EQ(motor.Get(&drive, 1), TRUE);
    EXPECT_EQ(drive, DRIVE_SIMULATE);
    EXPECT_EQ(motor.Set(DRIVE_ARRAY), -1) << "not listed: the selection is cleared";
    EXPECT_EQ(motor.Get(&drive, 1), FALSE);
    // The flag adds "Array" as the fourth item, so the value refused a moment ago is now found at
    // index 3.
    motor.Init(1);
    EXPECT_EQ(motor.Set(DRIVE_ARRAY), 3);

    CComboTechnique technique(&page);
    // The leftover item shows that Init empties this list and adds nothing itself; the caller
    // supplies the techniques afterwards.
    technique.AddStringItem("stale", 99);
    technique.Init();
    EXPECT_EQ(technique.count(), 0);
    technique.AddStringItem("Pulse Echo", UT_PULSE_ECHO);
    technique.AddStringItem("TOFD", UT_TOFD);
    UTTechniqueType t = UT_PULSE_ECHO;
    EXPECT_EQ(technique.Set(UT_TOFD), 1);
    EXPECT_EQ(technique.Get(&t, 1), TRUE);
    EXPECT_EQ(t, UT_TOFD);
    EXPECT_EQ(technique.Set(UT_CORR_VT), 0) << "not listed: the first item";
    EXPECT_EQ(technique.Get(&t, 1), TRUE);
    EXPECT_EQ(t, UT_PULSE_ECHO);
    QString text;
    EXPECT_EQ(technique.Get(&text, 1), TRUE);
    EXPECT_EQ(text, "Pulse Echo") << "the first item's text";
}

TEST_F(ComboControls, DisplayModesByTechniqueAndInterface) {
    CComboDisplayMode combo(&page);
    // Pulse echo has no display modes of its own, so the list stays empty until the interface flag
    // adds its one item.
    combo.Init(UT_PULSE_ECHO, 0);
    EXPECT_EQ(combo.count(), 0);
    combo.Init(UT_PULSE_ECHO, 1);
    EXPECT_EQ(items(combo), QStringList({"Interface"}));
    combo.Init(UT_CORR_ENC, 0);
    EXPECT_EQ(items(combo), QStringList({"Thickness (Min)", "Thickness (Diff)"}));
    int mode = 0;
    // The argument is a mode, not an index: 5 would lie beyond a list of two items.
    EXPECT_EQ(combo.Set(5), TRUE);
    EXPECT_EQ(combo.Get(&mode, 1), TRUE);
    EXPECT_EQ(mode, 5);
    // An unlisted mode clears the selection here and is not added to the list, in contrast to
    // ShowMode.
    EXPECT_EQ(combo.Set(0), FALSE);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// A stored function the technique does not list is added and shown; the next channel's function
// drops it again, and a value that names no function selects nothing.
TEST_F(ComboControls, DisplayModeShowsTheStoredFunction) {
    CComboDisplayMode combo(&page);
    combo.Init(UT_PULSE_ECHO, 1);
    EXPECT_EQ(combo.ShowMode(2), TRUE);
    EXPECT_EQ(items(combo), QStringList({"Interface", "Peaks"}));
    EXPECT_EQ(combo.currentText(), "Peaks");
    // The added item is replaced, not accumulated: "Peaks" goes as "TOFD" comes, while the
    // technique's own "Interface" stays.
    EXPECT_EQ(combo.ShowMode(0), TRUE);
    EXPECT_EQ(items(combo), QStringList({"Interface", "TOFD"}));
    // Mode 7 is "Interface", which is already listed, so it is selected in place and the extra
    // item is dropped.
    EXPECT_EQ(combo.ShowMode(7), TRUE);
    EXPECT_EQ(items(combo), QStringList({"Interface"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.ShowMode(8), FALSE);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(items(combo), QStringList({"Interface"}));
}

// The averages list from the capabilities of its page, or of the current settings document when it
// sits on no page; an inverted list steps towards larger counts with Up and tells its page.
TEST_F(ComboControls, AveragesFromTheCapabilitiesStepUpwards) {
    // Refers to the record inside the context, so later edits reach the combo at its next Init.
    UTCAPS& caps = context.GetCaps()->Record();
    caps.MaxAvg = 16;
    caps.Power2Avg = 1;
    CComboAvg combo(&page);
    Cfg::setControlId(&combo, kComboId);
    combo.Init();
    EXPECT_EQ(items(combo), QStringList({"None", "2", "4", "8", "16"}));
    EXPECT_TRUE(combo.inverted());
    // 4 is nearer to 5 but lies below it; the list picks the nearest count not below the request,
    // hence 8. For 20 there is no such item, so Set fails.
    EXPECT_EQ(combo.Set(short(5)), TRUE);
    EXPECT_EQ(combo.currentText(), "8");
    EXPECT_EQ(combo.Set(short(20)), FALSE);

    combo.Set(short(4));
    // Drops whatever was recorded so far, leaving the key press as the sole source of the command
    // checked below.
    page.commands.clear();
    // Up raises the index in an inverted list, from 2 ("4") to 3 ("8"), and the page hears of it
    // once.
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText(), "8");
    EXPECT_EQ(page.commands, (QList<QPair<UINT, UINT>>{{kComboId, Cfg::CbnSelChange}}));
    QTest::keyClick(&combo, Qt::Key_End);
    EXPECT_EQ(combo.currentText(), "16");
    page.commands.clear();
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText(), "16");
    EXPECT_TRUE(page.commands.isEmpty()) << "an unchanged index is swallowed";

    caps.Power2Avg = 0;
    combo.Init();
    // Without doubling the list is "None" and then 2 to 16, which makes 1 + 15 = 16 items, and 5
    // is found exactly.
    EXPECT_EQ(combo.count(), 16);
    combo.Set(short(5));
    EXPECT_EQ(combo.currentText(), "5");

    // On no page: the current settings document's capabilities.
    CUTContext current;
    current.GetCaps()->Record().MaxAvg = 8;
    current.GetCaps()->Record().Power2Avg = 1;
    CComboAvg loose;
    loose.Init();
    EXPECT_EQ(loose.count(), 0) << "no current document: no capabilities, nothing listed";
    // The combo was built and filled before this resolver was set, so the current document must be
    // looked up on each call and not once at construction.
    Cfg::setCurrentContextResolver([&current] { return &current; });
    EXPECT_EQ(loose.GetUTContext(), &current);
    EXPECT_EQ(loose.GetUTCaps(), current.GetCaps());
    loose.Init();
    EXPECT_EQ(items(loose), QStringList({"None", "2", "4", "8"}));
}

TEST_F(ComboControls, AxisEditsShowTheUnitText) {
    struct Case {
        AxisUnit unit;
        const char* velocity;
        const char* acceleration;
    };
    const Case cases[] = {
        {AXIS_MM, "20 mm/s", "20 mm/s²"},
        {AXIS_INCH, "20 \"/s", "20 \"/s²"},
        {AXIS_DEGREES, "20 °/s", "20 °/s²"},
        {AXIS_COUNTS, "20 cnts/s", "20 cnts/s²"},
    };
    for (const Case& c : cases) {
        CEditAxisVel velocity(&page);
        CEditAxisAccel acceleration(&page);
        velocity.Set(20.0f);
        acceleration.Set(20.0f);
        // The value is set before the unit, so the check covers SetUnits rewriting text already
        // shown while keeping the number 20.
        velocity.SetUnits(c.unit);
        acceleration.SetUnits(c.unit);
        EXPECT_EQ(velocity.text(), QString::fromUtf8(c.velocity));
        EXPECT_EQ(acceleration.text(), QString::fromUtf8(c.acceleration));
    }

    QStringList messages;
    // Takes the place of the fixture's responder to keep the wording of each message; the list is
    // a local held by reference, so it must outlive the edits' calls.
    setMessageBoxResponder([&messages](const MessageBoxCall& call) {
        messages << call.text;
        return IDOK;
    });
    CEditAxisVel velocity(&page);
    velocity.SetUnits(AXIS_MM);
    // setText puts the text in as if typed, without Set, so 300 is still there above the limit of
    // 250 when Get checks it.
    velocity.setText("300");
    float v = 0;
    EXPECT_EQ(velocity.Get(&v, 1), FALSE);
    CEditAxisAccel acceleration(&page);
    acceleration.SetUnits(AXIS_DEGREES);
    acceleration.setText("300");
    EXPECT_EQ(acceleration.Get(&v, 1), FALSE);
    // Comparing the whole list also proves that each failed Get shows exactly one message, with
    // the limits in the unit chosen for that edit.
    EXPECT_EQ(messages,
              QStringList({"Please enter a Velocity between 0mm/s and 250mm/s",
                           QString::fromUtf8("Please enter an Acceleration between 0°/s² and 250°/s²")}));
}
