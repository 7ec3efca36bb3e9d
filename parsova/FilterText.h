#pragma once
// Rules on file-dialog filter texts ("Description|*.ext;*.ext2|"), shared by the shell registration of a
// file object and the document manager's list of importable extensions.
#include <QString>
#include <QStringList>

namespace parsova {

// The pattern part of a filter: the text after its first "|", with every "*." made "." and every "|"
// removed (".csv;.txt"). Empty when the filter has no "|" or begins with one.
QString filterExtensionText(const QString& filter);

// The pattern part split at ";" into extensions such as ".csv"; empty pieces are dropped.
QStringList filterExtensions(const QString& filter);

} // namespace parsova
