#pragma once
// The framework's print loop and the mapping modes a view chooses for printing. A print job runs
// the view's OnPreparePrinting (the dialog), then on one painter OnBeginPrinting, for each page
// OnPrepareDC (which may end the job) and OnPrint, and OnEndPrinting.
#include "platform/WinRect.h"

class QPainter;
class QPagedPaintDevice;
class CPrintInfo;
class View;

// Mapping modes, with the Windows values.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;  // 0.1 mm, y upwards
constexpr int MM_LOENGLISH = 4; // 0.01 inch, y upwards

// Sets the painter's mapping: device pixels, or 0.1 mm / 0.01 inch with y upwards; the origin is
// the printable area's top left in every mode.
void SetMapMode(QPainter* painter, int mode);
// The printable area in the painter's logical units; with y upwards its bottom lies below its top
// (bottom < top), as the Windows mapping modes give it.
WinRect LogicalPageRect(const QPainter& painter);

namespace printloop {

// Prints the pages of a prepared job on a painter already begun on device (a printer or a PDF file);
// OnBeginPrinting runs first unless begun is false, OnEndPrinting last unless end is false. Answers the pages
// printed.
int printPages(View& view, CPrintInfo& info, QPainter& painter, QPagedPaintDevice& device, bool begin = true,
               bool end = true);
// A whole print job of the view without preview; direct skips the dialog. Answers the pages
// printed, 0 when the user cancelled, -1 when the printer could not be started (the user is told).
int printJob(View& view, bool direct);

} // namespace printloop
