#pragma once
// Writing a document's settings through a file-format plug-in, shared by the views' Save As.
#include "platform/WinTypes.h"

#include <QString>

class CFileObject;
class CUTContext;

// Asks object to write context to path (with the scan data when withData is non-zero). A plug-in's
// error text is shown as it comes; a plug-in that answers success but leaves no new file there
// shows the "unable to save" message. TRUE only when the file was written.
BOOL WriteWithPlugin(CFileObject& object, const QString& path, CUTContext* context, int withData);
