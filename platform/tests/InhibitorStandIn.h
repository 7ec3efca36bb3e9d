#pragma once
// A stand-in for the system's sleep inhibitor, put first on the command search path for one test: it
// records its arguments in a file and runs the command it was given, so a test can see when the
// system is held awake and that the hold ends.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <signal.h>

class InhibitorStandIn {
public:
    InhibitorStandIn() : m_oldPath(qgetenv("PATH")) {
        m_args = m_dir.filePath(QStringLiteral("args"));
        QFile script(m_dir.filePath(QStringLiteral("systemd-inhibit")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(m_args) +
                     "'\nwhile [ \"${1#--}\" != \"$1\" ]; do shift; done\nexec \"$@\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    }
    ~InhibitorStandIn() { qputenv("PATH", m_oldPath); }
    InhibitorStandIn(const InhibitorStandIn&) = delete;
    InhibitorStandIn& operator=(const InhibitorStandIn&) = delete;

    bool valid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    // The recorded arguments, one per line, once the stand-in has written them all (bounded wait).
    QByteArray recorded() const {
        for (int i = 0; i < 500; ++i) {
            QFile f(m_args);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.endsWith("cat\n"))
                    return text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
    static bool alive(long pid) { return pid > 0 && kill(pid_t(pid), 0) == 0; }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    QString m_args;
};
