#pragma once
// Pure rules of the TOFD document: which channel a TOFD view shows, whether a record holds a scan,
// and the TOFD report texts. Kept apart from the document so they are testable without a window.
#include "platform/WinTypes.h"

#include <QString>

class CUTContext;
class CUTTofd;

namespace tofddoc {

// The channel a view shows: the first channel in context order that has a TOFD record, whose
// record holds a sample buffer or which is the context's only channel, and which has gate 1.
// 0 when there is none.
int chooseChannel(const CUTContext& context);
// The first channel by number 1 ... count whose record holds a sample buffer and which has gate 1;
// 0 when there is none.
int firstScannedChannel(const CUTContext& context);

// A record holds a scan: a sample buffer of M x N samples with M and N at least 1.
bool holdsScan(const CUTTofd* record);

// Report texts: gain "%1.1f dB", probe angle (its absolute value) "%1.1f°", probe centre
// separation "%1.0f mm", thickness "%1.1f mm".
QString gainText(float db);
QString angleText(float degrees);
QString separationText(float mm);
QString thicknessText(float mm);

} // namespace tofddoc
