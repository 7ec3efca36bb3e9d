#pragma once
// Single-instance guard of a simulator: an exclusive lock file named after the application in the
// user's runtime folder ($XDG_RUNTIME_DIR), so each user (and each test) runs its own instance.

#include <QString>

#include <memory>

class QLockFile;

class CInstanceMutex {
public:
    CInstanceMutex();
    ~CInstanceMutex();

    // One attempt: TRUE when this process now holds the guard, FALSE when another instance holds it.
    bool Create(const QString& appName);
    QString path() const { return m_path; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};
