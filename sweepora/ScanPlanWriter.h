#pragma once
// Writing an inspection context as the rows of a scan-plan file.
#include "platform/WinTypes.h"

class CCSVFile;
class CUTContext;

namespace scanplan {

// Replaces rows by the context's set-up and, with withData, the scan held by the first channel whose
// TOFD record holds samples. Texts lose their line breaks (written as blanks) and double quotes. False,
// with no rows, for a scan of more A-scans or samples than a scan-plan file holds (65,535 each).
bool writeContext(const CUTContext& context, int withData, CCSVFile& rows);

} // namespace scanplan
