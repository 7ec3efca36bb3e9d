/*
 * Turns a context's settings into indented text, appended to the caller's string. PrintListing
 * walks the context once, from the technique down to the DAC curves, and hands probes, gates, TOFD
 * records and channels to the print functions. These write through one Listing, whose only state
 * is the output string and the current depth, so a group must be opened with heading() before its
 * line() calls. The small functions before them turn numbers and codes into words; nearly all fall
 * back to showing the raw code when it has no name.
 */
#include "UTListing.h"

#include "CUTContext.h"

namespace corvat {

namespace {

// Characters given to the indent and label together. One space follows, so a value begins at the
// 30th character of its line.
constexpr int kLabelWidth = 28;

// Builds the lines: a heading at an indent, then "label   value" lines one step further in.
class Listing {
public:
    // The string is held by reference and may already contain text. That text counts as earlier
    // output when the first heading decides on a blank line.
    explicit Listing(QString& out) : m_Out(out) {}

    // A heading, with a value of its own when one is given; the lines after it go one step in.
    void heading(const QString& text, int depth, const QString& value = QString()) {
        // A blank line parts the top-level groups. It is left out when the string is still empty,
        // so a fresh listing doesn't begin with one.
        if (depth == 0 && !m_Out.isEmpty())
            m_Out += QLatin1Char('\n');
        // A heading without a value is written unpadded, so it carries no trailing spaces.
        if (value.isEmpty())
            m_Out += indent(depth) + text + QLatin1Char('\n');
        else
            write(depth, text, value);
        // Set after the heading is written, and kept until the next one: a heading at depth 1 puts
        // the following lines at depth 2, or four spaces in. There is no way back out except
        // another heading.
        m_Depth = depth + 1;
    }
    void line(const QString& label, const QString& value) { write(m_Depth, label, value); }

private:
    void write(int depth, const QString& label, const QString& value) {
        // Every value starts in one column, whatever the label's depth.
        const QString left = (indent(depth) + label).leftJustified(kLabelWidth, QLatin1Char(' '));
        // leftJustified pads but doesn't cut here, so a long label pushes its value to the right.
        // "Tx probe: " at depth 1 takes 12 of the 28 characters, which leaves 16 for the probe's
        // name before that happens.
        m_Out += left + QLatin1Char(' ') + value + QLatin1Char('\n');
    }

    static QString indent(int depth) { return QString(2 * depth, QLatin1Char(' ')); }
    // Not owned: the string must outlive the Listing.
    QString& m_Out;
    // Lines written before the first heading are set in as if under a top-level one.
    int m_Depth = 1;
};

// Fixed notation with a point as the decimal mark whatever the user's locale, since
// QString::number formats in the C locale. num(5, 2) gives "5.00".
QString num(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}
// A number and its units; the degree sign is set close, as the pages write angles.
QString num(double v, int decimals, const char* units) {
    // Units come in as UTF-8 bytes because of "°" and "µs", and must be decoded as such before
    // they are compared or joined. 45 with "°" gives "45.0°" at one decimal, 5 with "MHz" gives
    // "5.0 MHz".
    const QString u = QString::fromUtf8(units);
    return num(v, decimals) + (u == QString::fromUtf8("°") ? QString() : QStringLiteral(" ")) + u;
}
// Takes an int so that flags and masked bits can be passed as they are: any nonzero value is
// "Yes".
QString yesNo(int on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Two codes share the name "TOFD", so the listing alone doesn't tell them apart. A code without a
// case is printed with its number rather than dropped.
QString techniqueName(int t) {
    switch (t) {
    case UT_TOFD:
    case UT_TOFD_9:
        return QStringLiteral("TOFD");
    case UT_PULSE_ECHO:
        return QStringLiteral("Pulse-echo");
    case UT_TOFD_MULTI:
        return QStringLiteral("Multi-channel TOFD");
    case UT_CORR_MULTI_ENC:
        return QStringLiteral("Multi-channel corrosion map, encoders");
    case UT_ENCODED:
        return QStringLiteral("Encoded scan");
    case UT_CORR_VT:
        return QStringLiteral("Corrosion map, video tracking");
    case UT_LINE_SCAN:
        return QStringLiteral("Line scan (pulse-echo and TOFD)");
    case UT_CORR_ENC:
        return QStringLiteral("Corrosion map, encoders");
    case UT_CORR_POLAR:
        return QStringLiteral("Corrosion map, polar encoders");
    case UT_CORR_MULTI_VT:
        return QStringLiteral("Multi-channel corrosion map, video tracking");
    case UT_CORR_MULTI_POLAR:
        return QStringLiteral("Multi-channel corrosion map, polar encoders");
    default:
        return QStringLiteral("Technique %1").arg(t);
    }
}

// A value in gate units: " mm" and " µs" follow the number, the inch mark is set close.
QString inGateUnits(float v, int units) {
    // Inches get a third decimal because the unit is larger: 0.001 inch is about 0.025 mm.
    // UnitsText brings its own leading space where one is wanted, so none is added here.
    return num(v, units == GATE_INCH ? 3 : 2) + CUTGate::UnitsText(units);
}

// Anything other than the three named units is taken as raw encoder counts, without showing the
// code.
QString axisUnits(int units) {
    switch (units) {
    case AXIS_MM:
        return QStringLiteral("mm");
    case AXIS_INCH:
        return QStringLiteral("\"");
    case AXIS_DEGREES:
        return QString::fromUtf8("°");
    default:
        return QStringLiteral("counts");
    }
}

QString driveName(int drive) {
    switch (drive) {
    case DRIVE_MOTOR:
        return QStringLiteral("Motorised");
    case DRIVE_ENCODER:
        return QStringLiteral("Encoder");
    case DRIVE_SIMULATE:
        return QStringLiteral("Simulate");
    case DRIVE_ARRAY:
        return QStringLiteral("Array");
    default:
        return QStringLiteral("Drive %1").arg(drive);
    }
}

// The gate functions as the channel page's function box names them.
QString functionName(int mode) {
    // Indexed directly by the gate's display mode, so the order is fixed by the mode values. A new
    // name goes at the end, together with the bound in the return below.
    static const char* const names[] = {
        "TOFD",           "RF",       "Peaks", "Echo Dynamic", "Thickness (Min)", "Thickness (Diff)",
        "Loss of Signal", "Interface"};
    // Both ends are tested before the table is indexed: mode 4 gives "Thickness (Min)", while 8
    // and -1 give "Function 8" and "Function -1".
    return mode >= 0 && mode < 8 ? QString::fromLatin1(names[mode]) : QStringLiteral("Function %1").arg(mode);
}

// Value 1 has no name of its own and is printed as "Mode 1".
QString rectifierName(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("None");
    case 2:
        return QStringLiteral("Positive");
    case 3:
        return QStringLiteral("Fullwave");
    default:
        return QStringLiteral("Mode %1").arg(type);
    }
}

// A frequency of exactly zero means no filter. The word for that differs from setting to setting,
// so the caller supplies it.
QString filter(float mhz, const char* none) {
    return mhz == 0.0f ? QString::fromLatin1(none) : num(mhz, 1, "MHz");
}

// One id range carries several kinds of gate. The two fixed ids are tested first, so they keep
// their names wherever they lie relative to the store base.
QString gateHeading(int id) {
    if (id == kGateAscan)
        return QStringLiteral("A-scan range");
    if (id == kGateInterface)
        return QStringLiteral("Interface gate");
    // A store gate's id is the base plus the number of the gate it belongs to: base + 3 is headed
    // "A-scan store of gate #3". The base itself is not in the range.
    if (id > kGateStoreBase)
        return QStringLiteral("A-scan store of gate #%1").arg(id - kGateStoreBase);
    return QStringLiteral("Gate #%1").arg(id);
}

// The probe's frequency and size go on the heading line as its value. The two lines after it then
// stand at depth 2.
void printProbe(Listing& l, const char* name, const CUTProbe& p) {
    QString heading = QString::fromLatin1(name) + QStringLiteral(" probe");
    // A probe without a name gets a plain heading, with no dangling colon.
    if (!p.GetName().isEmpty())
        heading += QStringLiteral(": ") + p.GetName();
    l.heading(heading, 1, num(p.GetFrequency(), 1, "MHz") + QStringLiteral(", ") + num(p.GetSize(), 1, "mm"));
    l.line(QStringLiteral("Offsets"),
           QStringLiteral("X %1, Y %2").arg(num(p.GetOffsetX(), 1, "mm"), num(p.GetOffsetY(), 1, "mm")));
    l.line(QStringLiteral("Beam"),
           QStringLiteral("Angle %1, Skew %2, Delay %3")
               .arg(num(p.GetAngle(), 1, "°"), num(p.GetSkew(), 1, "°"), num(p.GetShoeDelay(), 2, "µs")));
}

// The gate's id decides which lines it gets. Start and width are in the channel's units, which a
// gate is not asked for here, so the caller passes them in.
void printGate(Listing& l, const CUTGate& g, int units) {
    l.heading(gateHeading(g.GetID()), 1);
    l.line(QStringLiteral("On"), yesNo(g.IsEnabled()));
    // The interface gate is named by its id; its display mode is not consulted. The A-scan range
    // has no function line at all.
    if (g.GetID() != kGateAscan)
        l.line(QStringLiteral("Function"),
               g.GetID() == kGateInterface ? QStringLiteral("Interface") : functionName(g.GetDisplayMode()));
    l.line(QStringLiteral("Start"), inGateUnits(g.GetGateStart(), units));
    l.line(QStringLiteral("Width"), inGateUnits(g.GetGateWidth(), units));
    // The A-scan range is only a window in time or depth, so it ends here without level or gain.
    if (g.GetID() == kGateAscan)
        return;
    l.line(QStringLiteral("Level"), QStringLiteral("%1 %").arg(g.GetThreshold()));
    // The last line depends on the kind of gate: the interface gate shows its parameter flag as a
    // gain in dB, the others their record threshold in percent.
    if (g.GetID() == kGateInterface)
        l.line(QStringLiteral("Gain"), QStringLiteral("%1 dB").arg(g.GetParameterFlag()));
    else
        l.line(QStringLiteral("Rec"), QStringLiteral("%1 %").arg(g.GetRecordThreshold()));
}

void printTofd(Listing& l, const CUTTofd& t) {
    l.heading(QStringLiteral("TOFD"), 1);
    l.line(QStringLiteral("Probe separation (PCS)"), num(t.m_ProbeSeparation, 1, "mm"));
    l.line(QStringLiteral("Thickness"), num(t.m_Thickness, 1, "mm"));
    l.line(QStringLiteral("Velocity"), num(t.m_Velocity, 0, "m/s"));
    l.line(QStringLiteral("Probe delay"), num(t.m_ProbeDelay, 2, "µs"));
    l.line(QStringLiteral("Lateral wave"), num(t.m_LateralWaveTime, 2, "µs"));
    l.line(QStringLiteral("Back wall"), num(t.m_BackWallTime, 2, "µs"));
    l.line(QStringLiteral("Parallel scan"), yesNo(t.m_Parallel));
    l.line(QStringLiteral("Digitiser"), num(t.m_DigFreq, 1, "MHz"));
    l.line(QStringLiteral("First sample"), num(t.m_FirstSampleTime, 2, "µs"));
    // The scan's extent and sample counts mean something only once A-scans are present. A record
    // read from a file without samples has its count set to 0 and stops before these lines.
    if (t.m_NumAscans > 0) {
        l.line(QStringLiteral("A-scans"), QString::number(t.m_NumAscans));
        l.line(QStringLiteral("Samples per A-scan"), QString::number(t.m_NumSamples));
        l.line(QStringLiteral("Scan"),
               QStringLiteral("%1 to %2 mm, step %3 mm")
                   .arg(num(t.m_ScanStart, 1), num(t.m_ScanEnd, 1), num(t.m_ScanStep, 2)));
    }
}

// The channel's own settings must all be written before the first probe. Each probe, gate and TOFD
// heading moves the depth to 2, and a later channel line would appear to belong to that group.
void printChannel(Listing& l, const UTFn7& ch, int technique, const UTFn10& sys) {
    l.heading(QStringLiteral("Channel %1%2")
                  .arg(ch.GetID())
                  .arg(ch.IsEnabled() ? QString() : QStringLiteral(" (off)")),
              0);
    l.line(QStringLiteral("Gain"), num(ch.GetGain(), 1, "dB"));
    l.line(QStringLiteral("Pulse"), QStringLiteral("%1 ns").arg(ch.GetPulseWidth()));
    l.line(QStringLiteral("Voltage"), QStringLiteral("%1 V").arg(ch.GetVoltage()));
    l.line(QStringLiteral("PRF"), QStringLiteral("%1 Hz").arg(ch.GetPrf()));
    l.line(QStringLiteral("Digitiser"), num(ch.GetDigFreq(), 1, "MHz"));
    // Averaging over 0 or 1 shots is no averaging, so both print "None".
    l.line(QStringLiteral("Averaging"),
           ch.GetAverages() <= 1 ? QStringLiteral("None") : QString::number(ch.GetAverages()));
    // The velocity kind the channel page's box names, when the velocity is one of the system's.
    static const char* const kinds[] = {"Compress", "Shear", "Couplant"};
    // Looked up by value among the system's velocities. A result outside 0 to 2 means no name is
    // added, so a kind 1 velocity of 3230 prints "3230 m/s (Shear)" and an unmatched one just
    // "3230 m/s".
    const int kind = sys.GetVelocityType(ch.GetVelocity());
    l.line(QStringLiteral("Velocity"),
           num(ch.GetVelocity(), 0, "m/s") +
               (kind >= 0 && kind < 3 ? QStringLiteral(" (%1)").arg(QLatin1String(kinds[kind])) : QString()));
    l.line(QStringLiteral("High Pass"), filter(ch.GetHighPass(), "Disabled"));
    l.line(QStringLiteral("Low Pass"), filter(ch.GetLowPass(), "Broadband"));
    l.line(QStringLiteral("Rectifier"), rectifierName(ch.GetRectifyType()));
    l.line(QStringLiteral("Frequency"), filter(ch.GetRectFreq(), "Broadband"));
    // Bit 0 of the flags is printed under one of two labels. The presence of a TOFD record is
    // enough to choose "Parallel", whatever the technique.
    const bool tofd = ch.GetTofdInfo() != nullptr || technique == UT_TOFD || technique == UT_TOFD_MULTI;
    l.line(tofd ? QStringLiteral("Parallel") : QStringLiteral("Correction"), yesNo(ch.GetFlags() & 1));
    // Stays "Off" for trigger values other than 1 and 2, even when the channel still holds a curve
    // number.
    QString dac = QStringLiteral("Off");
    if (ch.GetDACTrigger() == 1)
        dac = QStringLiteral("Curve %1").arg(ch.GetDACCurveID());
    else if (ch.GetDACTrigger() == 2)
        dac = QStringLiteral("Curve %1, from the interface").arg(ch.GetDACCurveID());
    l.line(QStringLiteral("DAC"), dac);
    printProbe(l, "Tx", *ch.GetTxProbeInfo());
    printProbe(l, "Rx", *ch.GetRxProbeInfo());
    for (const auto& [id, gate] : ch.Gates())
        printGate(l, gate, ch.GetUnits());
    if (const CUTTofd* t = ch.GetTofdInfo())
        printTofd(l, *t);
}

} // namespace

void PrintListing(const CUTContext& ctxIn, QString& text) {
    // The accessors are called on a non-const context. Nothing here assigns to it, and that must
    // stay so, since callers pass it as const.
    CUTContext& ctx = const_cast<CUTContext&>(ctxIn);
    Listing l(text);
    l.heading(QStringLiteral("Technique: ") + techniqueName(ctx.GetTechnique()), 0);
    l.line(QStringLiteral("Channels"), QString::number(ctx.GetNumChannels()));

    // Kept as a reference because each channel needs it later to name its velocity.
    const UTFn10& sys = *ctx.GetSystemInfo();
    l.heading(QStringLiteral("System"), 0);
    l.line(QStringLiteral("PRF"), QStringLiteral("%1 Hz").arg(sys.GetPrf()));
    l.line(QStringLiteral("Voltage"), QStringLiteral("%1 V").arg(sys.GetVoltage()));
    l.line(QStringLiteral("Discriminator"), num(sys.GetDiscriminator(), 2, "mm"));
    l.line(QStringLiteral("Compression velocity"), num(sys.GetCompVel(), 0, "m/s"));
    l.line(QStringLiteral("Shear velocity"), num(sys.GetShearVel(), 0, "m/s"));
    l.line(QStringLiteral("Couplant velocity"), num(sys.GetCouplantVel(), 0, "m/s"));
    l.line(QStringLiteral("Digitiser"), QStringLiteral("%1 bits").arg(sys.GetDigitiserBits()));
    l.line(QStringLiteral("A-scans during scan"), yesNo(sys.GetAscanDuringScan()));

    const UTFn11& scan = *ctx.GetScanInfo();
    const UTFn15& manip = *ctx.GetManip();
    l.heading(QStringLiteral("Scan axes"), 0);
    l.line(QStringLiteral("Trigger on position"), yesNo(scan.IsTriggeringOnPosition()));
    for (int i = 0; i < kUTMaxScanAxes; ++i) {
        const CUTScanAxis& a = *scan.GetAxis(i);
        // One scan axis is the fast one. The others are headed "Index axis" and also say whether
        // stepping is on.
        const bool fast = i == scan.GetFastAxisNumber();
        l.heading(fast ? QStringLiteral("Scan axis") : QStringLiteral("Index axis"), 1);
        // The scan axis refers to a manipulator axis by number and borrows its units and name. The
        // lookup may give null; the units are then taken as mm and only the number is shown.
        const UTFn6* drive = manip.GetAxis(a.GetAxisNumber());
        const QString units = drive ? axisUnits(drive->GetAxisUnits()) : QStringLiteral("mm");
        if (!fast)
            l.line(QStringLiteral("Stepping"), yesNo(scan.IsSlowAxisEnabled()));
        // Axis numbers count from 0 inside and from 1 in print, so number 0 reads "Axis 1" here
        // and in the manipulator group below.
        QString driven = QStringLiteral("Axis %1").arg(a.GetAxisNumber() + 1);
        if (drive && !drive->GetName().isEmpty())
            driven += QStringLiteral(", ") + drive->GetName();
        l.line(QStringLiteral("Drive axis"), driven);
        l.line(QStringLiteral("Start"), num(a.GetStart(), 1) + QLatin1Char(' ') + units);
        l.line(QStringLiteral("End"), num(a.GetEnd(), 1) + QLatin1Char(' ') + units);
        // Printed without its sign: a step of -0.5 reads "0.50". The direction can still be seen
        // from start and end.
        l.line(QStringLiteral("Step"), num(qAbs(a.GetStepSize()), 2) + QLatin1Char(' ') + units);
    }

    const UTFn12& geom = *ctx.GetGeometry();
    l.heading(QStringLiteral("Geometry"), 0);
    // Type 1 is a plate; every other value is listed as a cylinder.
    if (geom.m_GeomType == 1) {
        l.line(QStringLiteral("Component"), QStringLiteral("Plate"));
        l.line(QStringLiteral("Thickness"), num(geom.m_PlateThickness, 1, "mm"));
    } else {
        l.line(QStringLiteral("Component"), QStringLiteral("Cylinder"));
        l.line(QStringLiteral("Inner radius"), num(geom.m_CylInnerRadius, 1, "mm"));
        l.line(QStringLiteral("Outer radius"), num(geom.m_CylOuterRadius, 1, "mm"));
        l.line(QStringLiteral("Thickness"), num(geom.m_CylThickness, 1, "mm"));
    }

    l.heading(manip.GetName().isEmpty() ? QStringLiteral("Manipulator")
                                        : QStringLiteral("Manipulator: ") + manip.GetName(),
              0);
    for (int i = 0; i < manip.GetNumAxes(); ++i) {
        const UTFn6& a = *manip.GetAxis(i);
        l.heading(a.GetName().isEmpty() ? QStringLiteral("Axis %1").arg(i + 1)
                                        : QStringLiteral("Axis %1: %2").arg(i + 1).arg(a.GetName()),
                  1);
        const QString units = axisUnits(a.GetAxisUnits());
        l.line(QStringLiteral("Drive"), driveName(a.m_DriveType));
        l.line(QStringLiteral("Encoder"), QString::number(a.m_Encoder));
        l.line(QStringLiteral("Units"), units);
        // Reads for example "1000 counts per 25.40 mm". The distance is in the axis's own units,
        // as are the velocity and acceleration below.
        l.line(
            QStringLiteral("Calibration"),
            QStringLiteral("%1 counts per %2 %3").arg(a.m_CalibCounts).arg(num(a.m_CalibDistance, 2), units));
        // Speed and acceleration are listed for motor drives only.
        if (a.m_DriveType == DRIVE_MOTOR) {
            l.line(QStringLiteral("Velocity"),
                   num(a.m_Velocity, 1) + QLatin1Char(' ') + units + QStringLiteral("/s"));
            l.line(QStringLiteral("Acceleration"),
                   num(a.m_Accel, 1) + QLatin1Char(' ') + units + QString::fromUtf8("/s²"));
        }
    }

    for (UTFn7& ch : ctx.Channels())
        printChannel(l, ch, ctx.GetTechnique(), sys);

    for (int i = 0; i < ctx.GetNumDACCurves(); ++i) {
        // Curves are found by id, not by position, so the position is first turned into an id. One
        // that yields no curve is skipped without a heading.
        const CUTDACCurve* curve = ctx.GetDACCurve(ctx.GetDACID(i));
        if (!curve)
            continue;
        // Position units belong to the curve, not to the channel that uses it. A value other than
        // the two tested is shown as mm.
        const char* units = curve->m_Units == DAC_US ? "µs" : curve->m_Units == DAC_INCH ? "\"" : "mm";
        l.heading(QStringLiteral("DAC curve %1").arg(curve->m_ID), 0);
        l.line(QStringLiteral("Velocity"), num(curve->m_Velocity, 0, "m/s"));
        for (size_t p = 0; p < curve->m_Points.size(); ++p)
            l.line(QStringLiteral("Point %1").arg(p + 1),
                   QStringLiteral("%1 %2  %3 dB")
                       .arg(num(curve->m_Points[p].m_Posn, 2), QString::fromUtf8(units),
                            num(curve->m_Points[p].m_Gain, 1)));
    }
}

} // namespace corvat
