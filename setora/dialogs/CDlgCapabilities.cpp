/*
 * Formats a hardware capabilities record as text and shows it in a read-only modal dialog. DoModal
 * runs OnInitDialog, which calls Fill, and only then opens the window; Fill takes the whole text
 * from Listing, which touches no widget and works on a record alone. The dialog keeps just a
 * pointer to the record and reads it at each Fill, so the record must still exist then. Nothing is
 * written back, so OK and Cancel differ only in the result DoModal returns.
 */
#include "CDlgCapabilities.h"

#include "setora/controls/CfgWindow.h"

#include "outside/corvat/CUTCaps.h"
#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The tab after the colon lines the values up in one column at the tab stop that Fill sets. The
// line end is part of the result, so lines are joined by plain appending.
QString line(const char* label, const QString& value) {
    return QString::fromLatin1(label) + QStringLiteral(":\t") + value + QStringLiteral("\r\n");
}
// A nonzero flag of whatever value reads YES, not just TRUE.
QString yesNo(BOOL flag) {
    return flag ? QStringLiteral("YES") : QStringLiteral("NO");
}
// Reals as the C library prints them (Qt's own formatting rounds halves differently).
QString real(double v, int decimals) {
    // Just two precisions exist: 2 gives two decimals and other values give one, so 0.5 becomes
    // "0.50" or "0.5". The buffer size passed to snprintf keeps a very large value from
    // overrunning the text.
    char text[64];
    std::snprintf(text, sizeof text, decimals == 2 ? "%0.2f" : "%0.1f", v);
    return QString::fromLatin1(text);
}
// "f1, f2, ... (n)"; a list longer than the record holds is read only as far as the record goes.
QString list(int count, const std::function<float(int)>& entry) {
    QStringList values;
    // The bound protects the read, while the count printed below stays the record's own. Three
    // entries 5, 10 and 20 give "5.0, 10.0, 20.0 (3)"; a count above kCapsFreqs shows fewer values
    // than the number in brackets, and a count of 0 gives just " (0)".
    for (int i = 0; i < std::min(count, kCapsFreqs); ++i)
        values << real(entry(i), 1);
    return values.join(QStringLiteral(", ")) + QString::asprintf(" (%d)", count);
}

} // namespace

CDlgCapabilities::CDlgCapabilities(CUTCaps* caps, QWidget* parent) : QDialog(parent), m_pCaps(caps) {
    setWindowTitle(QStringLiteral("Capabilities"));
    m_edit = new QPlainTextEdit(this);
    Cfg::setControlId(m_edit, IDC_LIST);
    m_edit->setReadOnly(true);
    // Without wrapping each capability stays on one line, so a long frequency list scrolls
    // sideways instead of breaking the value column.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(460, 560);
}

// Builds the lines in a fixed order from the record's getters. The lambdas handed to list()
// capture the record by reference, which holds because list() calls them before it returns.
QString CDlgCapabilities::Listing(const CUTCaps& c) {
    QString t;
    t += line("Pod Name", QString::fromLatin1(c.GetHwName()));
    t += line("Hw Version", QString::asprintf("0x%x", unsigned(c.GetHwVersion())));
    t += line("Msg Version", QString::asprintf("0x%x", unsigned(c.GetMsgVersion())));
    t += line("Channels", QString::number(c.GetNumChannels()));
    t += line("Sequences", QString::number(c.GetMaxSequenceEntries()));
    t += line("Gates/Channel", QString::number(c.GetNumGates()));
    t += line("Overlapping Gates", yesNo(c.GetOverlapGates()));
    t += line("DACs", QString::number(c.GetNumDACs()));
    t += line("Video Tracking", yesNo(c.GetVideoTracking()));
    // With video tracking the encoder count includes two tracking channels, so the line splits
    // them off: a count of 6 reads "6 (4 Enc + 2 VT)". Without it the bare count is shown.
    const int encoders = c.GetNumEncoders();
    t += line("Encoders", c.GetVideoTracking()
                              ? QString::asprintf("%d (%d Enc + 2 VT)", encoders, encoders - 2)
                              : QString::number(encoders));
    t += line("Digitisation Freqs (MHz)", list(c.GetNumDigFreq(), [&c](int i) { return c.GetDigFreq(i); }));
    QString bits = QString::number(c.GetDigBits());
    // A zero mask leaves just the plain bit count. Otherwise the numbers of the set bits follow in
    // rising order: 12 bits with mask 0x1400 (bits 10 and 12) reads "12 (0x1400=10,12)".
    if (const DWORD mask = c.GetDigBitsMask()) {
        QStringList set;
        for (int b = 0; b < 32; ++b) {
            if (mask & (DWORD(1) << b))
                set << QString::number(b);
        }
        bits += QString::asprintf(" (0x%x=", unsigned(mask)) + set.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    t += line("Digitiser Bits", bits);
    t += line("Delay Tied to Digitiser", yesNo(c.GetDelayTiedToDig()));
    t += line("Minimum Gain (dB)", QString::number(c.GetMinGain()));
    t += line("Maximum Gain (dB)", QString::number(c.GetMaxGain()));
    t += line("Gain Resolution (dB)", real(c.GetGainResolution(), 2));
    t += line("Low Pass Filters (MHz)",
              list(c.GetNumLowPass(), [&c](int i) { return c.GetLowPassFreq(i, 0); }));
    t += line("Global Low Pass", yesNo(c.GetGlobalLowPass()));
    t += line("Scale Low Pass", yesNo(c.IsScaleLPF()));
    t += line("High Pass Filters (MHz)",
              list(c.GetNumHighPass(), [&c](int i) { return c.GetHighPassFreq(i, 0); }));
    t += line("Global High Pass", yesNo(c.GetGlobalHighPass()));
    // The raw value follows the YES or NO, since the flag can hold more than 0 and 1: a value of 2
    // reads "YES (2)".
    t += line("Scale High Pass", QStringLiteral("%1 (%2)").arg(yesNo(c.IsScaleHPF())).arg(c.IsScaleHPF()));
    t += line("Rectifier Filters (MHz)", list(c.GetNumRect(), [&c](int i) { return c.GetRectFreq(i, 0); }));
    t += line("Global Post-Rect", yesNo(c.GetGlobalRect()));
    t += line("Scale Post-Rect", yesNo(c.IsScaleRFF()));
    t += line("Filter Scale", real(c.GetFiltScaleFreq(), 2));
    t += line("Minimum Pulse Width (ns)", QString::number(c.GetMinPW()));
    t += line("Maximum Pulse Width (ns)", QString::number(c.GetMaxPW()));
    t += line("Pulse Width Resolution (ns)", QString::number(c.GetPWResolution()));
    t += line("Global Pulse Width", yesNo(c.GetGlobalPW()));
    t += line("Minimum HT Voltage (V)", QString::number(c.GetMinHT()));
    t += line("Maximum HT Voltage (V)", QString::number(c.GetMaxHT()));
    t += line("HT Voltage Resolution (V)", QString::number(c.GetHTResolution()));
    t += line("Global HT Voltage", yesNo(c.GetGlobalHT()));
    t += line("Global Averaging", yesNo(c.GetGlobalAvg()));
    t += line("Power-of-2 Averaging", yesNo(c.GetPower2Avg()));
    t += line("Maximum Averaging", QString::number(c.GetMaxAvg()));
    t += line("Minimum PRF (Hz)", QString::number(c.GetMinPrfHz()));
    t += line("Maximum PRF (Hz)", QString::number(c.GetMaxPrfHz()));
    t += line("Maximum Pulser Power (W)", QString::number(c.GetMaxPulserPower()));
    t += line("Minimum External Trigger (us)", QString::number(c.GetMinTrigPulse()));
    t += line("Fast Memory Size (MB)", QString::number(c.GetFastMemSize()));
    t += line("Main Memory Size (MB)", QString::number(c.GetMainMemSize()));
    t += line("Maximum Points", QString::number(c.GetMaxPoints()));
    t += line("Maximum Delay (us)", real(c.GetMaxDelay(), 1));
    t += line("Maximum Range (us)", real(c.GetMaxRange(), 1));
    t += line("DIP Settings", QString::number(c.GetDIPSettings()));
    return t;
}

// Replaces the whole text, so it can be called again to show the record's present state. Without a
// record the box keeps what it had.
BOOL CDlgCapabilities::Fill() {
    if (!m_pCaps)
        return FALSE;
    // One tab stop at 100 dialog units (a quarter of the average character width each).
    m_edit->setTabStopDistance(QFontMetrics(m_edit->font()).averageCharWidth() * 100.0 / 4.0);
    // The edit breaks lines at '\n' alone, so the carriage returns Listing adds are dropped here
    // and not in Listing, whose callers get "\r\n".
    m_edit->setPlainText(Listing(*m_pCaps).remove(QLatin1Char('\r')));
    return TRUE;
}

// The result of Fill is ignored on purpose of returning TRUE: without a record the dialog still
// opens, with an empty box.
BOOL CDlgCapabilities::OnInitDialog() {
    Fill();
    return TRUE;
}

// QDialog's exec does not call OnInitDialog, so it is called here first; running exec directly
// would show an empty box. Closing the window by its frame counts as a rejection and gives
// IDCANCEL.
int CDlgCapabilities::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
