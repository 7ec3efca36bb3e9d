#pragma once
// CReportHelper: what the report pages of every scan view share. Progress texts go to the receiver
// the batch-print dialog installs (nothing happens without one); the command-line report runs its
// pages through one loop that tells a failed report from the normal end of a split one; a report
// file can be marked to be started anew by the next page written to it.
#include <QString>

#include <functional>

class CReportHelper {
public:
    using StatusReceiver = std::function<void(const QString& text, int page)>;

    // Delivers a progress text ("Create", "Header", "Data", "Save", "Ok", "ERROR!") with its page.
    static void SendStatusToBatchPrint(const char* text, int page);
    // Installs the receiver of progress texts; an empty function removes it.
    static void SetStatusReceiver(StatusReceiver receiver);
    // The last text sent (empty after ResetLastStatus).
    static QString LastStatus();
    static void ResetLastStatus();

    // overwrite: the next page written to path starts a new file; else it is appended to it.
    static void SetOverwrite(const QString& path, bool overwrite);
    // Whether the next page written to path starts a new file; the mark is used up.
    static bool TakeOverwrite(const QString& path);

    // One page writer call: (path, page-number text or 0, page of the grid or 0) -> written.
    using PageWriter = std::function<bool(const QString& path, int pageNumber, int page)>;
    // The command-line report: one page (page, 0) or, split, pages (page, 1), (page, 2), ... until a
    // call fails, all to path; the first page replaces the file, later ones are appended. Answers
    // whether the report failed: a page that reported "ERROR!", or a first or only page that
    // wrote nothing. A split report that ends after its last page has not failed.
    static bool RunReportPages(const QString& path, bool split, int page, const PageWriter& writePage);
};
