/*
 * Runs the modal open, save and folder dialogs and settles the name that comes back. runFileDialog
 * clears the output fields, then takes an answer from the installed responder, cancels when no
 * dialog may be shown, or shows the Qt dialog until a name is accepted or the operator cancels. An
 * answer from either source passes through acceptName, which checks existence, completes a save
 * extension and asks before an overwrite. FileDialogCall is both request and result, so each step
 * reads what the one before it wrote there. The extension and filter helpers work on strings
 * alone.
 */
#include "platform/FileDialog.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <mutex>

namespace {

// Guards g_responder alone. It is not held while a responder or dialog runs, so a responder may
// call back into this service.
std::mutex g_mutex;
FileDialogResponder g_responder;

// The filter shown when the answer names none: the dialog starts on the first.
QString chosenFilter(const FileDialogCall& call) {
    if (call.filters.isEmpty())
        return {};
    // An index outside the list, such as the -1 runFileDialog sets before a responder answers,
    // falls back to the first filter.
    const int index = call.filterIndex >= 0 && call.filterIndex < call.filters.size() ? call.filterIndex : 0;
    return call.filters[index];
}

// Runs the Qt dialog once; the name checks are the caller's.
bool showDialog(FileDialogCall& call) {
    QFileDialog dialog(QApplication::activeWindow(), call.title);
    if (call.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!call.fileName.isEmpty())
            dialog.setDirectory(call.fileName);
        // The test for an empty selection protects the front() call below.
        const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (chosen)
            call.fileName = dialog.selectedFiles().front();
        return chosen;
    }
    dialog.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(call.open && call.multiple ? QFileDialog::ExistingFiles
                       : call.open && call.mustExist ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    // The overwrite question comes after the extension is settled, from this service.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!call.filters.isEmpty())
        dialog.setNameFilters(call.filters);
    // On the first showing the index is -1 and Qt picks the filter; after a refused name it holds
    // the last choice, which must be selected again because each showing builds a new dialog.
    if (call.filterIndex >= 0 && call.filterIndex < call.filters.size())
        dialog.selectNameFilter(call.filters[call.filterIndex]);
    if (!call.fileName.isEmpty())
        dialog.selectFile(call.fileName);
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Stored on cancel too; indexOf gives -1 when the selected filter is not in the list.
    call.filterIndex = int(call.filters.indexOf(dialog.selectedNameFilter()));
    if (ok) {
        call.fileName = dialog.selectedFiles().front();
        call.fileNames = dialog.selectedFiles();
    }
    return ok;
}

// Settles the chosen name; false when the operator refused it (an overwrite declined, a missing file).
bool acceptName(FileDialogCall& call) {
    if (call.folder) {
        const QFileInfo info(call.fileName);
        if (!call.fileName.isEmpty() && info.isDir()) {
            // cleanPath drops a trailing slash: "/data/scans/" becomes "/data/scans".
            call.fileName = QDir::cleanPath(info.absoluteFilePath());
            return true;
        }
        messageBox(QStringLiteral("%1\nFolder not found.\nCheck the folder name and try again.").arg(call.fileName),
                   MB_OK | MB_ICONEXCLAMATION, call.title);
        return false;
    }
    if (call.open && call.multiple) {
        // A responder may answer with fileName alone.
        if (call.fileNames.isEmpty() && !call.fileName.isEmpty())
            call.fileNames = QStringList{call.fileName};
        // One missing file refuses the whole selection, so the absolute names are gathered apart
        // and replace the answer only after the loop.
        QStringList absolute;
        for (const QString& name : std::as_const(call.fileNames)) {
            if (call.mustExist && !QFileInfo(name).isFile()) {
                messageBox(QStringLiteral("%1\nFile not found.\nCheck the file name and try again.")
                               .arg(QFileInfo(name).fileName()),
                           MB_OK | MB_ICONEXCLAMATION, call.title);
                return false;
            }
            absolute << QDir::cleanPath(QFileInfo(name).absoluteFilePath());
        }
        call.fileNames = absolute;
        call.fileName = absolute.isEmpty() ? QString() : absolute.front();
        return !absolute.isEmpty();
    }
    if (call.open) {
        if (!call.mustExist || QFileInfo(call.fileName).isFile())
            return true;
        messageBox(QStringLiteral("%1\nFile not found.\nCheck the file name and try again.")
                       .arg(QFileInfo(call.fileName).fileName()),
                   MB_OK | MB_ICONEXCLAMATION, call.title);
        return false;
    }
    // The extension comes first because the overwrite question must concern the file really
    // written: "scan" may be free while "scan.scn" exists.
    call.fileName = withSaveExtension(call.fileName, chosenFilter(call), call.defaultSuffix);
    if (!call.overwritePrompt || !QFileInfo::exists(call.fileName))
        return true;
    const QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(call.fileName).fileName());
    // MB_DEFBUTTON2 makes No the default, and an answer other than IDYES refuses the name.
    return messageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, call.title) == IDYES;
}

} // namespace

QStringList filterSuffixes(const QString& nameFilter) {
    QString patterns = nameFilter;
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    // Without a pair of parentheses the whole text is read as patterns, so a bare "*.set" works
    // too.
    if (open >= 0 && close > open)
        patterns = nameFilter.mid(open + 1, close - open - 1);
    // Accepts one literal extension after "*.": "*.set" matches, while "*.*" and "*.tar.gz" do
    // not.
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
    QStringList suffixes;
    for (const QString& pattern : patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")),
                                                 Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = plain.match(pattern);
        if (!m.hasMatch())
            continue;
        const QString suffix = m.captured(1).toLower();
        if (!suffixes.contains(suffix))
            suffixes << suffix;
    }
    return suffixes;
}

QString withSaveExtension(const QString& fileName, const QString& nameFilter, const QString& defaultSuffix) {
    if (fileName.isEmpty())
        return fileName;
    const QString base = QFileInfo(fileName).fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts a hidden file's name, not an extension: ".setup" has none. The
    // lower case matches what filterSuffixes returns.
    const QString suffix = dot > 0 ? base.mid(dot + 1).toLower() : QString();
    const QStringList wanted = filterSuffixes(nameFilter);
    if (wanted.isEmpty()) {
        if (!suffix.isEmpty() || defaultSuffix.isEmpty())
            return fileName;
        return fileName + QLatin1Char('.') + defaultSuffix;
    }
    if (wanted.contains(suffix))
        return fileName;
    // A foreign extension is kept and the wanted one added: "run.2" under "(*.scn)" becomes
    // "run.2.scn".
    return fileName + QLatin1Char('.') + wanted.front();
}

bool runFileDialog(FileDialogCall& call) {
    FileDialogResponder responder;
    {
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    call.filterIndex = -1;
    call.fileNames.clear();
    // A refused answer ends the call here; asking the responder again could repeat the same answer
    // without end.
    if (responder)
        return responder(call) && acceptName(call);
    // Qt widgets need a QApplication; with a plain QCoreApplication, or none, the cast gives null
    // and the call is cancelled.
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0 ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "[file dialog] %s: %s -> cancelled\n", qPrintable(call.title),
                qPrintable(call.fileName));
        fflush(stderr);
        return false;
    }
    // A refused name shows the dialog again, on the name and filter last chosen.
    while (showDialog(call)) {
        if (acceptName(call))
            return true;
    }
    return false;
}

bool chooseFolder(const QString& title, QString& folder) {
    FileDialogCall call;
    call.title = title;
    call.fileName = folder;
    call.open = true;
    call.folder = true;
    if (!runFileDialog(call))
        return false;
    // Written only on success, so a cancelled dialog leaves the caller's folder as it was.
    folder = call.fileName;
    return true;
}

void setFileDialogResponder(FileDialogResponder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

// Example: "Scan File (*.scn)|*.scn|All Files (*.*)|*.*||" gives "Scan File (*.scn *.SCN)" and
// "All Files (*)"; the empty part after the last pair ends the loop.
QStringList nameFiltersFromPairs(const QString& pairs) {
    QStringList filters;
    const QStringList parts = pairs.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        if (text.isEmpty())
            break;
        // Linux file names are case-sensitive: offer both cases of each extension.
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
            for (const QString& c : {p.toLower(), p.toUpper()})
                if (!patterns.contains(c))
                    patterns << c;
        }
        // A pattern list already in the description is cut at the first " (" and replaced by the
        // one built here.
        filters << (text.contains(QLatin1Char('(')) ? text.section(QLatin1String(" ("), 0, 0) : text) +
                       QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}
