#pragma once
// The summary page's rules apart from its window: the columns of the channel list and what a row shows
// for a channel, the gate a row shows, the title of the offset column, which channels are listed and
// which row is selected after a delete.
#include <QList>
#include <QString>
#include <QStringList>

class CUTContext;
class CUTGate;
class UTFn7;

namespace SummaryRules {

constexpr int kColumns = 15;
// The column titled "X" or "PCS": the receive probe's X offset, or the probe centre separation.
constexpr int kXColumn = 13;

// The column titles, in order.
QStringList columnTitles();

// The gate a row shows: the last of the channel's gates with ids 0 to 8 that is both defined and
// enabled; none without one.
const CUTGate* shownGate(const UTFn7& channel);
// Whether a row counts as TOFD: its shown gate is TOFD, or it shows none.
bool showsTofd(const UTFn7& channel);
// The texts of a channel's row, one per column.
QStringList rowTexts(const UTFn7& channel);
// "X" when any listed channel's shown gate is peaks, echo dynamic or a thickness function, "PCS"
// otherwise (also with no channels).
QString xTitle(const QList<const UTFn7*>& channels);

// The ids of the channels the list shows, in the context's order: every defined channel.
QList<int> listedChannels(const CUTContext& context);
// The row selected after deleting row of a list of rows: the same row, or the row above when it was
// the last.
int rowAfterDelete(int row, int rows);
// The En/Dis button's text for a channel's state.
QString statusButtonText(bool enabled);

} // namespace SummaryRules
