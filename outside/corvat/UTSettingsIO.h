#pragma once
// Writing and reading the records of the settings part as chunks (internal to the library).
#include "UTStream.h"

class CUTContext;
class UTFn15;

namespace corvat {

// The settings part's body: every record of the context as chunks, ending with "END ".
void WriteBody(UTWriter& w, const CUTContext& ctx);
// Fills a context from a body; false when a chunk is damaged or a bound is exceeded.
bool ReadBody(UTReader body, CUTContext& ctx);

void WriteManip(UTWriter& w, const UTFn15& manip);
bool ReadManip(UTReader payload, UTFn15& manip);

// CRC of every field, and every field by its record and field name (for checks that compare
// two contexts field by field).
uint32_t ContextCrc(const CUTContext& ctx);
void DumpContext(const CUTContext& ctx, QString& text);

} // namespace corvat
