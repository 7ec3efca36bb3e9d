/*
 * Turns a channel into the texts of its list row and answers the small questions about the list
 * around it. The gate picked by shownGate supplies the gate cells and the function text and,
 * through showsTofd, decides how the offset cell is worked out. Nothing is stored here, so an
 * answer holds only for the channel as it was at the call.
 */
#include "CCfgSummaryRules.h"

#include "CCfgChanPanRules.h"

#include "outside/corvat/CUTContext.h"

#include <cmath>

namespace SummaryRules {

using namespace ChanPanRules;

QStringList columnTitles() {
    return {QStringLiteral("Chan"), QStringLiteral("Tx/Rx"), QStringLiteral("Gain"), QStringLiteral("PW"),
            QStringLiteral("Vel"),  QStringLiteral("Del"),   QStringLiteral("Dac"),  QStringLiteral("Trg"),
            QStringLiteral("Start"), QStringLiteral("Width"), QStringLiteral("Lev"), QStringLiteral("Fn"),
            QStringLiteral("Ang"),  QStringLiteral("X"),     QStringLiteral("Y")};
}

const CUTGate* shownGate(const UTFn7& channel) {
    const CUTGate* shown = nullptr;
    // The loop runs to the end on purpose: with gates 1 and 3 both defined and enabled, gate 3
    // replaces gate 1.
    for (int id = 0; id <= 8; ++id) {
        const CUTGate* g = channel.GetGate(id);
        if (g && g->IsDefined() && g->IsEnabled())
            shown = g;
    }
    return shown;
}

bool showsTofd(const UTFn7& channel) {
    const CUTGate* g = shownGate(channel);
    return !g || g->GetDisplayMode() == FnTofd;
}

namespace {

QString functionText(int function) {
    switch (function) {
    case FnTofd:
        return QStringLiteral("TFD");
    case FnRF:
        return QStringLiteral("RF");
    case FnPeaks:
        return QStringLiteral("Pk");
    case FnEchoDynamic:
        return QStringLiteral("ED");
    case FnThicknessMin:
    case FnThicknessDiff:
        return QStringLiteral("Thk");
    case FnLossOfSignal:
        return QStringLiteral("L/S");
    default:
        return {};
    }
}

bool measuresPosition(int function) {
    return function == FnPeaks || function == FnEchoDynamic || function == FnThicknessMin ||
           function == FnThicknessDiff;
}

QString number(const char* format, double v) {
    return QString::asprintf(format, v);
}

} // namespace

// Cells are appended in the order of columnTitles, so one added or dropped here shifts those after
// it, including the one kXColumn points at.
QStringList rowTexts(const UTFn7& c) {
    const CUTProbe* tx = c.GetTxProbeInfo();
    const CUTProbe* rx = c.GetRxProbeInfo();
    const CUTGate* g = shownGate(c);
    QStringList t;
    t << QString::number(c.GetID());
    t << (tx->GetID() == rx->GetID() ? QString::number(tx->GetID())
                                      : QStringLiteral("%1,%2").arg(tx->GetID()).arg(rx->GetID()));
    t << number("%1.1f", c.GetGain()) << number("%1.0f", c.GetPulseWidth()) << number("%1.0f", c.GetVelocity())
      << number("%1.0f", rx->GetShoeDelay()) << QString::number(c.GetDACCurveID())
      << (c.GetDACTrigger() != 0 ? QStringLiteral("I/f") : QStringLiteral("Tx"));
    if (g) {
        t << number("%1.1f", g->GetGateStart()) << number("%1.1f", g->GetGateWidth())
          << QStringLiteral("%1%").arg(g->GetThreshold());
    } else {
        // Three blanks stand in for the gate cells, keeping the later cells under their titles.
        t << QString() << QString() << QString();
    }
    t << functionText(g ? g->GetDisplayMode() : int(FnTofd));
    t << number("%1.0f", rx->GetAngle());
    // A TOFD row shows twice the offset without its sign: -25 gives 50. Other rows show the signed
    // offset, -25.
    t << number("%1.0f", showsTofd(c) ? std::fabs(2 * rx->GetOffsetX()) : rx->GetOffsetX());
    t << number("%1.0f", rx->GetOffsetY());
    return t;
}

QString xTitle(const QList<const UTFn7*>& channels) {
    for (const UTFn7* c : channels) {
        const CUTGate* g = c ? shownGate(*c) : nullptr;
        if (g && measuresPosition(g->GetDisplayMode()))
            return QStringLiteral("X");
    }
    return QStringLiteral("PCS");
}

QList<int> listedChannels(const CUTContext& context) {
    QList<int> ids;
    for (int i = 0; i < context.GetNumChannels(); ++i) {
        const int id = context.GetChannelID(i);
        const UTFn7* c = context.GetChannel(id);
        if (c && c->IsDefined())
            ids << id;
    }
    return ids;
}

// The count is the one before the delete: of 3 rows, deleting row 1 selects 1 and deleting row 2
// selects 1. Deleting the only row gives -1, no row.
int rowAfterDelete(int row, int rows) {
    return row < rows - 1 ? row : row - 1;
}

QString statusButtonText(bool enabled) {
    return enabled ? QStringLiteral("Disable") : QStringLiteral("Enable");
}

} // namespace SummaryRules
