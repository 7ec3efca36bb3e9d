#pragma once
// The view window of the TOFD worker's tests: it records the messages posted to it and waits
// (bounded, on events) for one of them.
#include "tofd/TofdAcquisition.h"

#include "platform/RegisteredMessage.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <vector>

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The view window the worker posts to.
class Window : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != WinMessageEvent::eventType())
            return QObject::event(e);
        auto* m = static_cast<WinMessageEvent*>(e);
        posted.push_back({m->message, m->wParam, m->lParam});
        if (m->message == awaited && m_loop)
            m_loop->quit();
        return true;
    }
    // Processes posted messages until one of this number arrives, for at most ms; true when it did.
    bool waitFor(UINT message, int ms = 10000) {
        if (count(message) > 0)
            return true;
        QEventLoop loop;
        awaited = message;
        m_loop = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return count(message) > 0;
    }
    int count(UINT message) const {
        int n = 0;
        for (const Posted& p : posted)
            n += p.message == message;
        return n;
    }
    std::vector<TofdRefresh> refreshes() const {
        std::vector<TofdRefresh> r;
        for (const Posted& p : posted)
            if (p.message == TofdAcquisition::RefreshMessage())
                r.push_back(TofdAcquisition::DecodeRefresh(p.wParam, p.lParam));
        return r;
    }
    std::vector<Posted> posted;
    UINT awaited = 0;

private:
    QEventLoop* m_loop = nullptr;
};
