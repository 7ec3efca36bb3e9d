/*
 * Each id is obtained at run time while static objects are initialised, so it cannot serve as a
 * case label, and static initialisers in other source files must not rely on it.
 */
#include "VaxoMessages.h"

#include "platform/RegisteredMessage.h"

namespace vaxomsg {
const UINT LineTerm = registerWindowMessage(QStringLiteral("Vaxo_LineTerm"));
const UINT LineStall = registerWindowMessage(QStringLiteral("Vaxo_LineStall"));
const UINT PeScanTerm = registerWindowMessage(QStringLiteral("PeScan_ScanTerm"));
const UINT PeScanUpdate = registerWindowMessage(QStringLiteral("PeScan_ScanUpdate"));
const UINT PeScanStats = registerWindowMessage(QStringLiteral("PeScan_Stats"));
const UINT TofdTerm = registerWindowMessage(QStringLiteral("Vaxo_TofdTerm"));
const UINT TofdStall = registerWindowMessage(QStringLiteral("Vaxo_TofdStall"));
} // namespace vaxomsg
