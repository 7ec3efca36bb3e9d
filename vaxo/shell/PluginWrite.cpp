#include "shell/PluginWrite.h"

#include "setora/framework/CCfgDoc.h"

#include "parsova/CFileObject.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// What a file looked like before a plug-in was asked to write it.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
};

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

// Whether the write left a file there that was not there before.
bool written(const QString& path, const FileStamp& before) {
    const FileStamp after = stampOf(path);
    if (!after.exists)
        return false;
    return !before.exists || after.size != before.size || after.modified != before.modified;
}

} // namespace

BOOL WriteWithPlugin(CFileObject& object, const QString& path, CUTContext* context, int withData) {
    const FileStamp before = stampOf(path);
    const QByteArray name = QFile::encodeName(path);
    if (const char* error = object.Import(name.constData(), context, withData, nullptr, nullptr)) {
        messageBox(QString::fromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!written(path, before)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
