// The printed listing of a context: every channel, probe and gate of every technique under its own
// heading, in order, with units; values as the pages show them.
#include "CUTContext.h"
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString listing(const CUTContext& ctx) {
    QString s;
    ctx.Print(s);
    return s;
}

// The listing is checked by its line prefixes. Channel numbers are collected in printed order,
// gate and probe lines are only counted, and the expected figures then come from the context
// itself, so the test holds whatever number of channels a technique sets up.
TEST(ContextListing, EveryChannelAndGateOfEveryTechniqueIsListedInOrder) {
    for (int technique : {0, 1, 2, 3, 4, 5, 7, 10, 11, 12, 13}) {
        CUTContext ctx;
        ctx.SetupDefaults(technique);
        const QString text = listing(ctx);
        ASSERT_TRUE(text.endsWith(QLatin1Char('\n'))) << technique;
        const QStringList lines = text.split(QLatin1Char('\n'));
        QList<int> channels;
        int gates = 0, probes = 0;
        for (const QString& line : lines) {
            static const QRegularExpression heading(QStringLiteral("^Channel (\\d+)"));
            if (const auto m = heading.match(line); m.hasMatch())
                channels << m.captured(1).toInt();
            // A gate line can open in three ways, and whichever one is printed has to count as
            // exactly one of the gates GetNumGates reports.
            if (line.startsWith(QStringLiteral("  Gate #")) ||
                line.startsWith(QStringLiteral("  Interface gate")) ||
                line.startsWith(QStringLiteral("  A-scan ")))
                ++gates;
            if (line.startsWith(QStringLiteral("  Tx probe")) ||
                line.startsWith(QStringLiteral("  Rx probe")))
                ++probes;
        }
        int expectedGates = 0;
        QList<int> ids;
        for (int i = 0; i < ctx.GetNumChannels(); ++i) {
            ids << ctx.GetChannelID(i);
            expectedGates += ctx.GetChannel(ctx.GetChannelID(i))->GetNumGates();
        }
        // These are compared as lists and not as sets, so a channel printed twice, left out or out
        // of index order fails here.
        EXPECT_EQ(channels, ids) << technique;
        EXPECT_EQ(gates, expectedGates) << technique;
        // Two for each channel, one line for the transmitting probe and one for the receiving
        // probe.
        EXPECT_EQ(probes, 2 * ctx.GetNumChannels()) << technique;
    }
}

TEST(ContextListing, ValuesCarryThePagesUnits) {
    CUTContext ctx;
    ctx.SetupDefaults(1);
    UTFn7* ch = ctx.GetChannel(ctx.GetChannelID(0));
    ASSERT_TRUE(ch);
    ch->SetGain(32.5f);
    // The unit is chosen before the gate start is set, so 12.5 is taken as microseconds and has to
    // print as "12.50 µs".
    ch->SetUnits(GATE_US);
    ch->SetRectifyType(3);
    ch->SetLowPass(0.0f);
    ch->GetTxProbeInfo()->SetAngle(45.0f);
    CUTGate* gate = ch->GetGate(ch->GetGateID(0));
    ASSERT_TRUE(gate);
    gate->SetGateStart(12.5f);
    const QString text = listing(ctx);
    struct Case {
        const char* label;
        const char* value;
    } cases[] = {{"  Gain", "32.5 dB"},
                 {"  Rectifier", "Fullwave"},
                 {"  Low Pass", "Broadband"},
                 {"    Beam", "Angle 45.0°, Skew 0.0°, Delay 0.00 µs"},
                 {"    Start", "12.50 µs"},
                 {"  PRF", "1000 Hz"},
                 {"  Velocity", "5920 m/s (Compress)"}};
    for (const Case& c : cases) {
        // The pattern spans a whole line between two newlines, with one or more spaces between
        // label and value, so column widths may change freely. Both parts are escaped because
        // values such as "5920 m/s (Compress)" hold characters that mean something in a pattern.
        const QRegularExpression line(QStringLiteral("\n%1 +%2\n")
                                          .arg(QRegularExpression::escape(QString::fromUtf8(c.label)),
                                               QRegularExpression::escape(QString::fromUtf8(c.value))));
        EXPECT_TRUE(text.contains(line)) << c.label << " " << c.value;
    }
}

} // namespace
