// Default set-ups of every technique.
#include "CUTContext.h"

#include <algorithm>

namespace {

bool isTofd(int t) { return t == UT_TOFD || t == UT_TOFD_MULTI || t == UT_TOFD_9; }
bool isPolar(int t) { return t == UT_CORR_POLAR || t == UT_CORR_MULTI_POLAR; }
// Doubles as the corrosion test, so a technique added to UTOffersInches also gets the straight
// beam, the thickness gate and the stepped slow axis below.
bool isCorrosion(int t) { return UTOffersInches(t); }
bool isMulti(int t) { return t == UT_TOFD_MULTI || t == UT_CORR_MULTI_ENC || t == UT_CORR_MULTI_VT || t == UT_CORR_MULTI_POLAR; }

// A rainbow of n entries from blue to red over 0..top.
void rainbow(UTFn9& pal, int kind, int units, int n, float top) {
    // Starting from an empty palette drops whatever an earlier set-up left in it.
    pal = UTFn9();
    pal.SetKind(kind);
    pal.SetUnits(units);
    pal.SetNumEntries(n);
    for (int i = 0; i < n; ++i) {
        // With 32 entries, entry 0 gives q = 0 (pure blue), entry 1 gives 32 (g = 32, b = 255) and
        // entry 31 gives 1020 (pure red). The inner guard avoids a division by zero for a single
        // entry, which comes out blue.
        const int q = i * 1020 / (n > 1 ? n - 1 : 1); // 0..1020 over four legs
        int r = 0, g = 0, b = 0;
        if (q < 255) {
            g = q;
            b = 255;
        } else if (q < 510) {
            g = 255;
            b = 510 - q;
        } else if (q < 765) {
            r = q - 510;
            g = 255;
        } else {
            r = 255;
            g = 1020 - q;
        }
        pal.SetColorRef(i, RGB(r, g, b));
        // The value is the upper end of the entry's band: for 32 entries up to 100, the first
        // holds 3.125 and the last exactly 100.
        pal.SetValue(i, top * float(i + 1) / float(n));
    }
}

// Sets up a transmitter and receiver pair facing each other across the origin, with times in µs.
// The channel's ID, digitiser frequency and velocity must be set before the call because they are
// read here.
void tofdChannel(UTFn7& ch, float separation, float thickness) {
    ch.m_Units = GATE_US;
    ch.m_Gain = 40.0f;
    ch.m_RectifyType = 0;
    // Each TOFD channel takes two probe numbers: channel 1 has 1 and 2, channel 3 has 5 and 6. In
    // a line scan this keeps clear of probes 1 and 2 of the pulse-echo channels.
    ch.m_TxProbe.m_ID = ch.m_ID * 2 - 1;
    ch.m_RxProbe.m_ID = ch.m_ID * 2;
    ch.m_TxProbe.m_Angle = 60.0f;
    ch.m_RxProbe.m_Angle = 60.0f;
    ch.m_TxProbe.m_OffsetX = -separation / 2.0f;
    ch.m_RxProbe.m_OffsetX = separation / 2.0f;
    CUTGate* a = ch.AddGate(kGateAscan);
    a->m_Type = GATE_RF;
    a->m_Start = 0.0f;
    a->m_Width = 40.0f;
    CUTGate* g = ch.AddGate(1);
    g->m_Type = GATE_TOFD;
    g->m_Start = 5.0f;
    g->m_Width = 20.0f;
    g->m_Threshold = 0;
    CUTTofd* t = ch.CreateTofdInfo();
    t->m_ProbeSeparation = separation;
    t->m_Thickness = thickness;
    t->m_DigFreq = ch.m_DigFreq;
    t->m_Velocity = ch.m_Velocity;
    // Sample 0 is recorded at the gate's start, here 5 µs, so the gate has to be filled in first.
    t->m_FirstSampleTime = g->m_Start;
    t->m_DepthEnd = thickness;
}

// Gate functions (display modes) of a pulse-echo gate.
constexpr int kModePeaks = 2;
constexpr int kModeThicknessMin = 4;
// Rectifier types: 0 none, 2 positive half-wave, 3 full-wave.
constexpr int kRectFullWave = 3;

// The gate function a fresh pulse-echo channel starts with: a thickness reading for the
// techniques that map wall thickness (the corrosion maps and the encoded scan), peak amplitudes
// for the others.
int peMode(int technique) {
    return isCorrosion(technique) || technique == UT_ENCODED ? kModeThicknessMin : kModePeaks;
}

void peChannel(UTFn7& ch, int technique) {
    const bool corrosion = isCorrosion(technique);
    ch.m_Units = GATE_MM;
    ch.m_Gain = 30.0f;
    ch.m_RectifyType = kRectFullWave;
    // One probe sends and receives, so both ends carry the channel's own number and share angle
    // and offset.
    ch.m_TxProbe.m_ID = ch.m_ID;
    ch.m_RxProbe.m_ID = ch.m_ID;
    ch.m_TxProbe.m_Angle = corrosion ? 0.0f : 45.0f;
    ch.m_RxProbe.m_Angle = ch.m_TxProbe.m_Angle;
    // Channels sit 10 apart across the scanner, starting from 0: channel 4 is at 30.
    ch.m_TxProbe.m_OffsetY = float(ch.m_ID - 1) * 10.0f;
    ch.m_RxProbe.m_OffsetY = ch.m_TxProbe.m_OffsetY;
    CUTGate* a = ch.AddGate(kGateAscan);
    a->m_Type = GATE_RF;
    a->m_Start = 0.0f;
    a->m_Width = 50.0f;
    CUTGate* g = ch.AddGate(1);
    g->m_Type = GATE_PEAK;
    g->m_Start = 2.0f;
    g->m_Width = 25.0f;
    g->m_Threshold = 20;
    g->m_DisplayMode = peMode(technique);
}

} // namespace

void CUTContext::SetupDefaults(int technique) {
    // The capabilities are the hardware's and stay as they are.
    CUTCaps caps = m_Caps;
    *this = CUTContext(std::move(caps), technique);
}

// Builds in dependency order: channels and their gates first, then the palettes, since the depth
// range is taken from the gates, and last the manipulator and scan axes.
CUTContext::CUTContext(CUTCaps caps, int technique) : m_Caps(std::move(caps)) {
    m_Technique = technique;
    m_Defined = TRUE;
    m_PEGateUnits = GATE_MM;
    // One wall thickness feeds the geometry, the TOFD depth range and the lower limit of the depth
    // palette, so these agree at the start.
    const float thickness = 20.0f;
    m_Geometry.m_Thickness = thickness;
    m_Geometry.m_PlateThickness = thickness;

    // UT_TOFD_9 is a TOFD technique but not a multi one, so it starts with a single channel.
    int channels = isMulti(technique) ? 4 : 1;
    if (technique == UT_LINE_SCAN)
        channels = 4;
    for (int id = 1; id <= channels; ++id) {
        m_Channels.emplace_back(id);
        UTFn7& ch = m_Channels.back();
        ch.m_Prf = m_System.m_Prf;
        ch.m_Voltage = m_System.m_Voltage;
        // A line scan pairs two pulse-echo channels with two TOFD channels.
        const bool tofd = isTofd(technique) || (technique == UT_LINE_SCAN && id > 2);
        // Separation grows by 20 per channel number: 50, 70, 90 and 110 for four TOFD channels. In
        // a line scan only channels 3 and 4 come here, with 90 and 110.
        if (tofd)
            tofdChannel(ch, 50.0f + 20.0f * float(id - 1), thickness);
        else
            peChannel(ch, technique);
    }

    // The depth colours reach as deep as the gates do, so the palette covers every gated depth.
    rainbow(m_DepthColours, UTFn9::kDepthKind, PAL_MM, 32, std::max(thickness, GetMaximumPeakGateEnd(FALSE)));
    rainbow(m_AmpColours, UTFn9::kAmpKind, PAL_PERCENT, 32, 100.0f);
    m_TypeColours.SetKind(UTFn9::kTypeKind);
    m_TypeColours.SetNumEntries(4);
    m_TypeColours.SetColorRef(0, RGB(255, 255, 255));
    m_TypeColours.SetColorRef(1, RGB(255, 0, 0));
    m_TypeColours.SetColorRef(2, RGB(0, 0, 255));
    m_TypeColours.SetColorRef(3, RGB(0, 160, 0));
    // Each value equals its index, so a type number from 0 to 3 finds its own colour.
    for (int i = 0; i < 4; ++i)
        m_TypeColours.SetValue(i, float(i));
    m_TofdColours.SetGreyRamp(128);

    m_Manip.m_Name = QStringLiteral("Default");
    m_Manip.m_NumAxes = 2;
    m_Manip.m_Axes[0].m_Name = QStringLiteral("Scan");
    m_Manip.m_Axes[1].m_Name = QStringLiteral("Index");
    if (isPolar(technique)) {
        m_Manip.m_Axes[1].m_AxisUnits = AXIS_DEGREES;
        m_Manip.m_Axes[1].m_CalibDistance = 360.0f;
        // 3600 counts over 360 degrees makes 10 counts per degree.
        m_Manip.m_Axes[1].m_CalibCounts = 3600;
    }

    CUTScanAxis& fast = m_ScanInfo.m_Axes[0];
    CUTScanAxis& slow = m_ScanInfo.m_Axes[1];
    fast.m_AxisNumber = 0;
    slow.m_AxisNumber = 1;
    fast.m_End = isTofd(technique) || technique == UT_LINE_SCAN ? 500.0f : 100.0f;
    slow.m_End = isPolar(technique) ? 360.0f : 100.0f;
    const bool area = isCorrosion(technique) || technique == UT_PULSE_ECHO || technique == UT_ENCODED;
    // Step and enable flag follow the same test: a scan without an area gets a step of 0 and a
    // disabled slow axis together.
    slow.m_Step = area ? 1.0f : 0.0f;
    m_ScanInfo.m_SlowEnabled = area ? TRUE : FALSE;

    if (technique == UT_CORR_VT || technique == UT_CORR_MULTI_VT)
        m_VidTrk.Constrain();
    FillReportVersion();
}
