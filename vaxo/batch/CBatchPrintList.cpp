/*
 * Joins a path and a running page number into one line and splits it at the last bar: "a|b.scn|3"
 * gives "a|b.scn" and "3".
 */
#include "CBatchPrintList.h"

void CBatchPrintList::AddReportLine(const QString& path) {
    m_Lines << QStringLiteral("%1|%2").arg(path).arg(m_nNextPage++);
}

QString CBatchPrintList::PathOf(const QString& line) {
    const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
    return bar < 1 ? line : line.left(bar);
}

QString CBatchPrintList::PageOf(const QString& line) {
    const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
    return bar < 1 ? QString() : line.mid(bar + 1);
}
