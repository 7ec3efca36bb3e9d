/*
 * Turns plug-in descriptions into the text of the library list, and help data into a context
 * number and then a page path. The functions keep no state. The page functions only build names
 * and do not check that a page exists.
 */
#include "AppCommandRules.h"

#include "parsova/CFileObject.h"

#include <QFileInfo>

namespace appcommands {

QString cutFilterDescription(const QString& filter) {
    // Starts at 1, so a separator in first place never yields an empty description.
    for (int i = 1; i < filter.size(); ++i) {
        if (filter[i] == QLatin1Char('|') || filter[i] == QLatin1Char('('))
            return filter.left(i);
    }
    return filter;
}

QString fileFormatLibraryText(const QList<CFileObject*>& objects) {
    QString lines;
    for (CFileObject* object : objects) {
        if (!object)
            continue;
        QString description = object->GetSaveString();
        // Objects without a save text are described by their other text.
        if (description.isEmpty())
            description = object->FFFn7();
        lines += QStringLiteral("   ") + object->FFFn8() + QStringLiteral("\t ") +
                 cutFilterDescription(description) + QLatin1Char('\n');
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("The following File Format libraries were found & configured:-\n") + lines;
}

DWORD helpContext(uintptr_t data, UINT command) {
    if (command != HELP_CONTEXT)
        return 0;
    // Command 32811 arrives as 0x1802B and leaves as 0x802B.
    return data >= HID_BASE_COMMAND ? DWORD(data & 0xFFFF) : DWORD(data);
}

namespace {
// The path without its extension (the name's last dot), case kept.
QString stem(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A name such as ".help" stays whole, and dots in folder names are not touched.
    const QString base = dot > 0 ? name.left(dot) : name;
    return path.left(path.size() - name.size()) + base;
}
} // namespace

QString helpDefaultPage(const QString& helpFilePath) {
    return stem(helpFilePath) + QStringLiteral(".html");
}

QString helpContextPage(const QString& helpFilePath, DWORD context) {
    return stem(helpFilePath) + QStringLiteral("-%1.html").arg(context);
}

} // namespace appcommands
