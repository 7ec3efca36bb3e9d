#pragma once
// One service for the modal Open and Save As file dialogs. A test (or an embedding program) installs a
// responder that answers every dialog; without one, a non-interactive run (VAXO_NONINTERACTIVE=1)
// cancels each dialog and says so on stderr.
#include <QString>
#include <QStringList>

#include <functional>

struct FileDialogCall {
    QString title;
    // In: the proposed file; out: the chosen one.
    QString fileName;
    // Qt name filters ("Scan File (*.scn *.SCN)"), shown in this order.
    QStringList filters;
    // Appended to a chosen name without an extension (no dot).
    QString defaultSuffix;
    bool open = false;
    // Save dialogs: ask before an existing file is replaced.
    bool overwritePrompt = true;
    // Out: the 0-based index of the filter chosen, -1 when none was.
    int filterIndex = -1;
};

// Shows the dialog; true when a file was chosen (call.fileName and call.filterIndex then say which).
bool runFileDialog(FileDialogCall& call);

// Installs (or, with an empty function, removes) the responder that answers every dialog.
using FileDialogResponder = std::function<bool(FileDialogCall&)>;
void setFileDialogResponder(FileDialogResponder responder);

// Turns a filter string of "Description|*.ext|...||" pairs into Qt name filters.
QStringList nameFiltersFromPairs(const QString& pairs);
