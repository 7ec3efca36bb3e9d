#pragma once
// The context's printed listing, as an inspector reads it: one setting a line, grouped under
// headings (system, scan axes, geometry, manipulator axes, each channel with its probes, gates
// and TOFD record, the DAC curves), each with the label and the units the settings pages show.
#include <QString>

class CUTContext;

namespace corvat {

// Appends the listing to text; every line ends in "\n".
void PrintListing(const CUTContext& ctx, QString& text);

} // namespace corvat
