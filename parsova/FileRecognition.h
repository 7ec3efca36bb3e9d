#pragma once
// The order in which the host asks file objects to recognise a file.
#include <QList>

class CFileObject;

namespace parsova {

// The program's own object reads the file when it recognises it and does not call it settings-only;
// otherwise the first plug-in object, in load order, that recognises it, settings-only or not; else null.
CFileObject* recogniseFile(CFileObject& native, const QList<CFileObject*>& plugins, const char* path);

} // namespace parsova
