#include "platform/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
FileDialogResponder g_responder;

} // namespace

bool runFileDialog(FileDialogCall& call) {
    FileDialogResponder responder;
    {
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    call.filterIndex = -1;
    if (responder)
        return responder(call);
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0 ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "[file dialog] %s: %s -> cancelled\n", qPrintable(call.title),
                qPrintable(call.fileName));
        fflush(stderr);
        return false;
    }
    QFileDialog dialog(nullptr, call.title);
    dialog.setAcceptMode(call.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(call.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!call.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!call.filters.isEmpty())
        dialog.setNameFilters(call.filters);
    if (!call.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(call.defaultSuffix);
    if (!call.fileName.isEmpty())
        dialog.selectFile(call.fileName);
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    call.filterIndex = int(call.filters.indexOf(dialog.selectedNameFilter()));
    if (ok)
        call.fileName = dialog.selectedFiles().front();
    return ok;
}

void setFileDialogResponder(FileDialogResponder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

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
        filters << (text.contains(QLatin1Char('(')) ? text.section(QLatin1String(" ("), 0, 0) : text) +
                       QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}
