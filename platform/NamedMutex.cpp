/*
 * Maps a name to a lock file and holds an flock on it through an open descriptor. The descriptor
 * is the whole state: m_fd is -1 and the name empty while nothing is held. The file itself is left
 * in place on release, because the lock, not the file's existence, marks the holder.
 */
#include "platform/NamedMutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString NamedMutex::lockFilePath(const QString& name) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.') ||
                        c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':');
        safe += ok ? c : QLatin1Char('_');
    }
    // An empty name becomes "_.lock" and ".app" becomes "_.app.lock"; the cut to 200 characters
    // below leaves room for the suffix.
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return QDir(dir).filePath(safe.left(200) + QStringLiteral(".lock"));
}

bool NamedMutex::tryLock(const QString& name) {
    if (m_fd >= 0 && name == m_name)
        return true;
    // An object holds one lock at a time, so the old one goes first and is not regained if the new
    // one fails.
    release();
    const QString path = lockFilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_name = name;
    return true;
}

bool NamedMutex::lock(const QString& name, int waitMs) {
    // A waitMs of 250 gives two attempts with one sleep between them; zero or a negative value
    // gives one attempt.
    const int attempts = qMax(1, waitMs / 100);
    for (int i = 0; i < attempts; ++i) {
        if (tryLock(name))
            return true;
        if (i + 1 < attempts)
            QThread::msleep(100);
    }
    return false;
}

void NamedMutex::release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_name.clear();
}
