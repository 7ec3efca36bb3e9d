/*
 * Splits string-table entries into status text and tooltip, and forwards status text to one shared
 * sink. Until setStatusSink has installed a function, showStatus does nothing. The loading and
 * splitting functions work without a sink.
 */
#include "CfgHelpText.h"

#include "CfgWindow.h"
#include "platform/StringTable.h"

namespace Cfg {

namespace {

std::function<void(const QString&)>& statusSlot() {
    static std::function<void(const QString&)> sink;
    return sink;
}

qsizetype splitAt(const QString& entry) {
    // A line feed at index 0 does not split: "Save\nSave file" divides into "Save" and "Save
    // file", but "\nSave" stays whole in both parts.
    qsizetype lf = entry.indexOf(QLatin1Char('\n'));
    return lf > 0 ? lf : -1;
}

} // namespace

void setStatusSink(std::function<void(const QString&)> sink) {
    statusSlot() = std::move(sink);
}

std::optional<QString> loadHelpString(UINT id) {
    if (!hasString(id))
        return std::nullopt;
    return loadString(id);
}

void showStatus(const QString& text) {
    if (statusSlot())
        statusSlot()(text);
}

QString statusPart(const QString& entry) {
    qsizetype lf = splitAt(entry);
    return lf > 0 ? entry.left(lf) : entry;
}

QString tooltipPart(const QString& entry) {
    qsizetype lf = splitAt(entry);
    return (lf > 0 ? entry.mid(lf + 1) : entry).left(79);
}

QString helpLineText(UINT id) {
    if (std::optional<QString> entry = loadHelpString(id))
        return statusPart(*entry);
    // The prompt entry is returned whole, without splitting.
    if (std::optional<QString> prompt = loadHelpString(IdHelpPrompt))
        return *prompt;
    return QStringLiteral("For Help, press F1");
}

} // namespace Cfg
