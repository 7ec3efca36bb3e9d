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
    // The lines kept while the dialog is closed: exactly the rows it had.
    void SetLines(const QStringList& lines) { m_Lines = lines; }
    void Clear() { m_Lines.clear(); }
    int GetNextPage() const { return m_nNextPage; }
    // The next page number, which then grows by one.
    int TakeNextPage() { return m_nNextPage++; }

    // A line's path and page text, split at the last "|" (a path may hold "|"); without one after the
    // first character, the whole line is the path and the page is empty.
    static QString PathOf(const QString& line);
    static QString PageOf(const QString& line);

private:
    QStringList m_Lines;
    int m_nNextPage = 1;
};
