#pragma once
// One service for the print dialog. A test (or an embedding program) installs a responder that
// answers every dialog, typically by pointing the printer at a PDF file; without one, a
// non-interactive run (VAXO_NONINTERACTIVE=1) takes the default answer (print all pages to the
// printer as it stands) and says so on stderr.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class QPrinter;

// Print dialog flags, with the Windows values.
constexpr DWORD PD_ALLPAGES = 0x0;
constexpr DWORD PD_SELECTION = 0x1;
constexpr DWORD PD_PAGENUMS = 0x2;
constexpr DWORD PD_NOSELECTION = 0x4;
constexpr DWORD PD_NOPAGENUMS = 0x8;
constexpr DWORD PD_RANGEMASK = PD_SELECTION | PD_PAGENUMS;
// Accepted and kept in the flags word; printing to a file stays offered, as it is how a PDF is made.
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x40000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x100000;

struct PrintDialogCall {
    QString title;
    // In: the choices offered (PD_NOSELECTION, PD_NOPAGENUMS) and the range proposed; out: the range
    // chosen (PD_ALLPAGES, PD_SELECTION or PD_PAGENUMS with nFromPage and nToPage).
    DWORD Flags = 0;
    int nMinPage = 1;
    int nMaxPage = 0xFFFF;
    int nFromPage = 1;
    int nToPage = 0xFFFF;
    // The printer the job will use; the dialog sets it up (printer, file, copies).
    QPrinter* printer = nullptr;
};

// Shows the dialog; true when the job is to be printed.
bool runPrintDialog(PrintDialogCall& call);

// Installs (or, with an empty function, removes) the responder that answers every dialog.
using PrintDialogResponder = std::function<bool(PrintDialogCall&)>;
void setPrintDialogResponder(PrintDialogResponder responder);

// The application's printer set-up, applied to the printer of every new job before any dialog
// (what Print Direct and the preview print with). Tests point it at a PDF file.
using PrinterSetup = std::function<void(QPrinter&)>;
void setPrinterSetup(PrinterSetup setup);
void applyPrinterSetup(QPrinter& printer);
