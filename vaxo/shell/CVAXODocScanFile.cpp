/*
 * Saves and reloads a scan file made of a settings part followed by optional peak and A-scan
 * blocks. A save builds the whole file under a temporary name and moves it over the target only
 * after its content has been synced. Loading goes the other way, from the two header slots to the
 * blocks they point at. An offset of 0 stands for an absent block in both directions.
 */
#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scanfile {

namespace {

std::function<void(SaveStep)>& stepHook() {
    static std::function<void(SaveStep)> hook;
    return hook;
}

void step(SaveStep s) {
    // With no hook installed the std::function is empty, and calling it would throw.
    if (stepHook())
        stepHook()(s);
}

// Writes the blocks after the settings part and records their offsets in the header's slots, all on
// the open file.
bool writeAll(QFile& file, const QByteArray& settings, const UTFn4& peaks, UTFn1& ascans) {
    if (settings.isEmpty() || file.write(settings) != settings.size())
        return false;
    DWORD peakOffset = 0;
    DWORD ascanOffset = 0;
    if (!peaks.IsEmpty()) {
        const qint64 end = file.pos();
        // The slot holds 32 bits, so a block starting beyond 4 GiB could not be recorded; position
        // 0 would read back as absent.
        if (end <= 0 || end > qint64(0xFFFFFFFFu) || !peaks.Save(file))
            return false;
        peakOffset = DWORD(end);
    }
    if (!ascans.IsEmpty()) {
        ascanOffset = ascans.Append(file);
        if (ascanOffset == 0)
            return false;
    }
    // The slots lie inside the settings part already written, so they are filled once the blocks
    // are in place and their offsets known.
    if (peakOffset && !CUTContext::SetFileOffset(file, kPeakSlot, peakOffset))
        return false;
    if (ascanOffset && !CUTContext::SetFileOffset(file, kAscanSlot, ascanOffset))
        return false;
    return true;
}

mode_t modeFor(const QString& path) {
    struct stat old {};
    // Replacing an existing file keeps its permission bits; a new one gets the usual default, for
    // example 0644 under a umask of 022.
    if (::stat(QFile::encodeName(path).constData(), &old) == 0)
        return old.st_mode & 07777;
    // The umask can be read only by setting it, hence the exchange and immediate restore.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Syncs the folder that holds path, so the rename survives a power cut. File systems that cannot sync
// a folder answer EINVAL: there is nothing more to do on them.
bool syncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

void setSaveStepHook(std::function<void(SaveStep)> hook) { stepHook() = std::move(hook); }

BOOL save(const QString& path, const QByteArray& settings, const UTFn4& peaks, UTFn1& ascans) {
    if (path.isEmpty() || QFileInfo(path).isDir())
        return FALSE;
    const QFileInfo target(path);
    // The temporary file shares the target's folder because a rename cannot cross file systems.
    QByteArray temp = QFile::encodeName(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                                        QLatin1String(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    // mkostemp creates the file readable and writable by its owner alone, so the wanted mode must
    // be set explicitly.
    bool ok = ::fchmod(fd, modeFor(path)) == 0;
    {
        QFile file;
        // DontCloseHandle keeps fd open after the QFile is gone, as the sync and close below still
        // need it.
        ok = ok && file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) &&
             writeAll(file, settings, peaks, ascans) && file.flush();
    }
    if (ok) {
        step(SaveStep::SyncFile);
        ok = ::fsync(fd) == 0;
    }
    // close stands first so that it runs even after an earlier failure, and its own error also
    // fails the save.
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        step(SaveStep::Rename);
        if (std::rename(temp.constData(), QFile::encodeName(path).constData()) == 0) {
            step(SaveStep::SyncFolder);
            // The new file is already in place here, so FALSE at this point reports only a failed
            // folder sync.
            return syncFolder(path) ? TRUE : FALSE;
        }
    }
    ::unlink(temp.constData());
    return FALSE;
}

const char* loadBlocks(const QString& path, UTFn4& peaks, UTFn1& ascans) {
    const char* error = nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = "Error opening file";
    } else {
        const DWORD peakOffset = CUTContext::GetFileOffset(file, kPeakSlot);
        const DWORD ascanOffset = CUTContext::GetFileOffset(file, kAscanSlot);
        if (peakOffset != 0) {
            if (qint64(peakOffset) >= file.size() || !file.seek(peakOffset) || file.pos() != qint64(peakOffset))
                error = "Peak data seek error";
            else if (!peaks.Load(file))
                error = "Peak data error";
        }
        // A peak error skips this block. A zero slot leaves its store untouched, so success does
        // not imply that old contents were cleared.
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
