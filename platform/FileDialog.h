#pragma once
// One service for the modal Open and Save As file dialogs. A test (or an embedding program) installs a
// responder that answers every dialog; without one, a non-interactive run (VAXO_NONINTERACTIVE=1)
// cancels each dialog and says so on stderr.
//
// A folder dialog (folder set) chooses an existing folder instead of a file.
//
// Whoever answers, a chosen save name without one of the chosen filter's extensions gets that
// extension (the default suffix under an all-files filter), and replacing an existing file is asked
// through the message-box service; an open dialog that must name an existing file refuses a missing one.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

// The dialog flags the callers pass (the Windows values).
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct FileDialogCall {
    QString title;
    // In: the proposed file; out: the chosen one.
    QString fileName;
    // Qt name filters ("Scan File (*.scn *.SCN)"), shown in this order.
    QStringList filters;
    // Without dot; appended to a save name without an extension when the chosen filter names none.
    QString defaultSuffix;
    bool open = false;
    // Choose a folder: fileName is the folder shown first and then the one chosen (absolute, without a
    // trailing "/"); only an existing folder may be chosen. The filters are not used.
    bool folder = false;
    // Open dialogs: several files may be chosen; out: their absolute paths in the dialog's order
    // (fileName is the first). With mustExist every one must exist.
    bool multiple = false;
    QStringList fileNames;
    // Save dialogs: ask before an existing file is replaced.
    bool overwritePrompt = true;
    // Open dialogs: only an existing file may be chosen.
    bool mustExist = true;
    // Out: the 0-based index of the filter chosen, -1 when none was.
    int filterIndex = -1;
};

// Shows the dialog; true when a file was chosen (call.fileName and call.filterIndex then say which).
bool runFileDialog(FileDialogCall& call);

// The folder dialog titled title, starting at folder; true when one was chosen (folder then names it).
bool chooseFolder(const QString& title, QString& folder);

// Installs (or, with an empty function, removes) the responder that answers every dialog. It stands for
// the operator at the dialog: the checks above run on its answer, and a refused answer (an overwrite
// declined, a missing file) ends the call as cancelled.
using FileDialogResponder = std::function<bool(FileDialogCall&)>;
void setFileDialogResponder(FileDialogResponder responder);

// Turns a filter string of "Description|*.ext|...||" pairs into Qt name filters.
QStringList nameFiltersFromPairs(const QString& pairs);

// The extensions (without dot, lower case) a Qt name filter names, in order and each once: "Setup
// (*.set *.SET)" gives "set"; a filter of wildcards only ("All files (*)") gives none.
QStringList filterSuffixes(const QString& nameFilter);
// The save name with the extension the chosen filter asks for: kept when it ends in one of the filter's
// extensions (any letter case) or, under a filter without extensions, when it has any; otherwise the
// filter's first extension (or defaultSuffix) is appended.
QString withSaveExtension(const QString& fileName, const QString& nameFilter, const QString& defaultSuffix);
