/*
 * Derives comparable module names from library names and from module file paths.
 */
#include "parsova/ModuleName.h"

#include <QFileInfo>

namespace parsova {

QString moduleNameOf(const char* libraryName) {
    if (!libraryName)
        return {};
    // Upper-casing first lets the case-sensitive removal below catch "sweepora.dll" as well.
    QString name = QString::fromUtf8(libraryName).toUpper();
    name.remove(QLatin1String(".DLL"));
    return name;
}

QString moduleNameOfFile(const QString& moduleFile) {
    QString name = QFileInfo(moduleFile).fileName();
    if (name.endsWith(QLatin1String(".so"), Qt::CaseInsensitive))
        name.chop(3);
    // "lib.so" ends up empty here.
    if (name.startsWith(QLatin1String("lib"), Qt::CaseInsensitive))
        name.remove(0, 3);
    return name.toUpper();
}

} // namespace parsova
