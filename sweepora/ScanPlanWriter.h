#pragma once
// Writing an inspection context as the rows of a scan-plan file.
#include "platform/WinTypes.h"

class CCSVFile;
class CUTContext;

namespace scanplan {

// Replaces rows by the context's set-up and, with withData, the scan held by the first channel whose
// TOFD record holds samples. Texts lose their line breaks (written as blanks) and double quotes.
void writeContext(const CUTContext& context, int withData, CCSVFile& rows);

} // namespace scanplan
