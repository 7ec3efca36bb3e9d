/*
 * Keeps the status receiver, the last status text and the set of files to start anew as
 * process-wide state behind one mutex. RunReportPages ties them together: it marks the file, calls
 * the page writer and reads the last status to tell an error from the end of the report.
 */
#include "CReportHelper.h"

#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace {
std::mutex g_mutex;
CReportHelper::StatusReceiver g_receiver;
QString g_lastStatus;
QSet<QString> g_overwrite;

// Makes a relative and an absolute spelling of the same path share one mark.
QString key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

void CReportHelper::SendStatusToBatchPrint(const char* text, int page) {
    const QString status = QString::fromLatin1(text ? text : "");
    // The receiver is copied and called after the lock is released, so it may itself call
    // LastStatus or SetStatusReceiver without a deadlock.
    StatusReceiver receiver;
    {
        std::lock_guard lock(g_mutex);
        g_lastStatus = status;
        receiver = g_receiver;
    }
    if (receiver)
        receiver(status, page);
}

void CReportHelper::SetStatusReceiver(StatusReceiver receiver) {
    std::lock_guard lock(g_mutex);
    g_receiver = std::move(receiver);
}

QString CReportHelper::LastStatus() {
    std::lock_guard lock(g_mutex);
    return g_lastStatus;
}

void CReportHelper::ResetLastStatus() {
    std::lock_guard lock(g_mutex);
    g_lastStatus.clear();
}

void CReportHelper::SetOverwrite(const QString& path, bool overwrite) {
    std::lock_guard lock(g_mutex);
    if (overwrite)
        g_overwrite.insert(key(path));
    else
        g_overwrite.remove(key(path));
}

bool CReportHelper::TakeOverwrite(const QString& path) {
    std::lock_guard lock(g_mutex);
    return g_overwrite.remove(key(path));
}

bool CReportHelper::RunReportPages(const QString& path, bool split, int page, const PageWriter& writePage) {
    if (!writePage)
        return true;
    SetOverwrite(path, true);
    if (!split) {
        ResetLastStatus();
        return !writePage(path, page, 0);
    }
    // The status is cleared before each page, so an "ERROR!" found afterwards belongs to the page
    // that just failed. If pages 1 and 2 are written and page 3 returns false without a status,
    // the report has succeeded.
    for (int k = 1;; ++k) {
        ResetLastStatus();
        if (writePage(path, page, k))
            continue;
        // A page after the last row sends nothing; a page that failed reported it.
        const bool failed = k == 1 || LastStatus() == QLatin1String("ERROR!");
        SetOverwrite(path, false);
        return failed;
    }
}
