#pragma once
// The batch-print file list: "path|page" lines in print order, and the page number the next line added
// gets (1 for the first line after the list was made, counting up with every line).
#include <QString>
#include <QStringList>

class CBatchPrintList {
public:
    // Appends "path|n" with the running number n.
    void AddReportLine(const QString& path);
    const QStringList& GetLines() const { return m_Lines; }
    int GetNextPage() const { return m_nNextPage; }

    // A line's path and page text, split at the last "|" (a path may hold "|"); without one, the whole
    // line is the path and the page is empty.
    static QString PathOf(const QString& line);
    static QString PageOf(const QString& line);

private:
    QStringList m_Lines;
    int m_nNextPage = 1;
};
