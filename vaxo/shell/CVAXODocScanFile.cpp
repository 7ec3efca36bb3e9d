#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace scanfile {

namespace {

// A new empty file with a unique name in the target's folder, or empty when none can be made.
QString makeTemporaryBeside(const QString& path) {
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                        QLatin1String(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        return {};
    temp.close();
    return temp.fileName();
}

BOOL writeBlocks(const QString& temp, const UTFn4& peaks, UTFn1& ascans) {
    QFile file(temp);
    if (!file.open(QIODevice::ReadWrite))
        return FALSE;
    DWORD peakOffset = 0;
    DWORD ascanOffset = 0;
    if (!peaks.IsEmpty()) {
        const qint64 end = file.size();
        if (end <= 0 || end > qint64(0xFFFFFFFFu) || !file.seek(end) || !peaks.Save(file))
            return FALSE;
        peakOffset = DWORD(end);
    }
    if (!ascans.IsEmpty()) {
        if (!file.seek(file.size()))
            return FALSE;
        ascanOffset = ascans.Append(file);
        if (ascanOffset == 0)
            return FALSE;
    }
    if (!file.flush())
        return FALSE;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return FALSE;
    if (peakOffset && !CUTContext::SetFileOffset(temp, kPeakSlot, peakOffset))
        return FALSE;
    if (ascanOffset && !CUTContext::SetFileOffset(temp, kAscanSlot, ascanOffset))
        return FALSE;
    return TRUE;
}

void keepPermissions(const QString& temp, const QString& path) {
    const QFileInfo old(path);
    QFile::setPermissions(temp, old.exists() ? old.permissions()
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                   QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

BOOL save(const QString& path, const std::function<BOOL(const QString&)>& writeSettings, const UTFn4& peaks,
          UTFn1& ascans) {
    if (path.isEmpty() || QFileInfo(path).isDir())
        return FALSE;
    const QString temp = makeTemporaryBeside(path);
    if (temp.isEmpty())
        return FALSE;
    const bool ok = writeSettings(temp) && writeBlocks(temp, peaks, ascans);
    if (ok) {
        keepPermissions(temp, path);
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0)
            return TRUE;
    }
    QFile::remove(temp);
    return FALSE;
}

const char* loadBlocks(const QString& path, UTFn4& peaks, UTFn1& ascans) {
    const DWORD peakOffset = CUTContext::GetFileOffset(path, kPeakSlot);
    const DWORD ascanOffset = CUTContext::GetFileOffset(path, kAscanSlot);
    const char* error = nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Error opening file";
    } else {
        if (peakOffset != 0) {
            if (qint64(peakOffset) >= file.size() || !file.seek(peakOffset) || file.pos() != qint64(peakOffset))
                error = "Peak data seek error";
            else if (!peaks.Load(file))
                error = "Peak data error";
        }
        if (!error && ascanOffset != 0 && !ascans.Create(file, ascanOffset))
            error = "Ascan data extraction error";
        file.close();
    }
    if (error) {
        peaks.DeleteContents();
        ascans.DeleteAll();
    }
    return error;
}

} // namespace scanfile
