#pragma once
// A named mutex between processes of one user (the single-instance guard): an exclusive lock on a
// file in the user's runtime folder ($XDG_RUNTIME_DIR). The lock goes when the object is destroyed
// or the process ends, however it ends.
#include <QString>

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { release(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Takes the mutex name without waiting. False when another holder has it or the lock file cannot
    // be opened; true when this object already holds it.
    bool tryLock(const QString& name);
    // Tries every 100 ms until waitMs has passed (at least once).
    bool lock(const QString& name, int waitMs);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    const QString& name() const { return m_name; }

    // The lock file for name: characters other than letters, digits, '.', '-', '_' and ':' become '_'.
    static QString lockFilePath(const QString& name);

private:
    int m_fd = -1;
    QString m_name;
};
