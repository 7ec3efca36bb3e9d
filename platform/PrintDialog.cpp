/*
 * Settles a print job's range and printer by asking the installed responder, else by taking the
 * default answer when no dialog can be shown, else by running QPrintDialog. The choice goes back
 * into the caller's record. The responder and the printer set-up are process-wide functions behind
 * one mutex, copied out under it and called after it is released, so they may call the setters.
 */
#include "platform/PrintDialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
PrintDialogResponder g_responder;
PrinterSetup g_setup;

bool interactive() {
    return qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") == 0 &&
           qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace

bool runPrintDialog(PrintDialogCall& call) {
    PrintDialogResponder responder;
    {
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    if (responder)
        return responder(call);
    if (!interactive() || !call.printer) {
        fprintf(stderr, "[print dialog] %s -> all pages to the default printer\n", qPrintable(call.title));
        fflush(stderr);
        // Clearing both range bits leaves PD_ALLPAGES, which is 0, and keeps the other flags; a
        // proposed selection is dropped here too.
        call.Flags &= ~PD_RANGEMASK;
        return true;
    }
    QPrintDialog dialog(call.printer, QApplication::activeWindow());
    if (!call.title.isEmpty())
        dialog.setWindowTitle(call.title);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (call.Flags & PD_NOSELECTION) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (call.Flags & PD_NOPAGENUMS) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // With nMaxPage left at its default of 0xFFFF, the dialog is given no page limits.
    if (call.nMaxPage != 0xFFFF)
        dialog.setMinMax(call.nMinPage, call.nMaxPage);
    if ((call.Flags & PD_SELECTION) && (call.Flags & PD_NOSELECTION) == 0)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached after acceptance; a cancelled dialog leaves Flags and the page numbers as they came
    // in.
    call.Flags &= ~PD_RANGEMASK;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::Selection:
        call.Flags |= PD_SELECTION;
        break;
    case QAbstractPrintDialog::PageRange:
        call.Flags |= PD_PAGENUMS;
        call.nFromPage = dialog.fromPage();
        call.nToPage = dialog.toPage();
        break;
    default:
        break;
    }
    return true;
}

void setPrintDialogResponder(PrintDialogResponder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

void setPrinterSetup(PrinterSetup setup) {
    std::lock_guard lock(g_mutex);
    g_setup = std::move(setup);
}

void applyPrinterSetup(QPrinter& printer) {
    PrinterSetup setup;
    {
        std::lock_guard lock(g_mutex);
        setup = g_setup;
    }
    if (setup)
        setup(printer);
}
