#pragma once
// The status-bar help line and tooltips of the pages and dialogs: a control's string-table entry holds
// its status text, a line feed and its tooltip; "For Help, press F1" stands in when there is none.
#include <QString>
#include <functional>
#include <optional>

#include "platform/WinTypes.h"

namespace Cfg {

// Where status pane 0 is (the main frame's status bar fills it in; unset: no status bar).
void setStatusSink(std::function<void(const QString&)> sink);
// The string-table entry of id, none when no table holds it.
std::optional<QString> loadHelpString(UINT id);
void showStatus(const QString& text);

// The text status pane 0 shows for a string: the part before the first line feed when the string has a
// line feed after its first character, else the whole string.
QString statusPart(const QString& entry);
// The tooltip of a string: the part after that line feed, else the whole string; cut to 79 characters.
QString tooltipPart(const QString& entry);
// The status text of control id: its string's status part, or the "For Help, press F1" entry (57345).
QString helpLineText(UINT id);

} // namespace Cfg
