/*
 * Guards against a second instance with a lock file that stays locked for as long as this object
 * keeps it in m_lock.
 */
#include "CInstanceMutex.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

CInstanceMutex::CInstanceMutex() = default;

CInstanceMutex::~CInstanceMutex() = default;

bool CInstanceMutex::Create(const QString& appName) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(appName + QStringLiteral(".lock"));
    auto lock = std::make_unique<QLockFile>(m_path);
    // Zero timeout means no waiting; on failure m_lock stays as it was.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}
