/*
 * Turns a settings listing into pages of fixed-pitch text and draws them, or into clipboard bytes.
 * Paginate and DrawPage share ListingFont and boxOf, and the split holds on paper only while both
 * measure with the same font in the same page units. DrawPage expects the target rectangle that
 * the lines were paginated for.
 */
#include "CCfgDocPrint.h"
#include "CPrintHeader.h"
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace CCfgDocPrint {

namespace {

struct Box {
    double width = 0, height = 0;
};

// Absolute values make the size independent of whether y grows up or down the page.
Box boxOf(const PageRect& r) {
    return {double(std::abs(r.right - r.left)), double(std::abs(r.top - r.bottom))};
}

} // namespace

QString BuildText(const QString& pathName, const QString& listing) {
    QString text = QStringLiteral("INSPECTION SETTINGS");
    if (!pathName.isEmpty())
        text += QStringLiteral(" for ") + pathName;
    text += QLatin1Char('\n');
    text += listing;
    return text;
}

PageRect TargetRect(const PageRect& page, const CPrintHeader& header) {
    return {page.left + header.GetMargin(0), page.top - header.GetMargin(1), page.right + header.GetMargin(2),
            page.bottom + header.GetMargin(3)};
}

QFont ListingFont(int height) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    // One font pixel stands for one page unit, because DrawPage scales its frame to page units
    // before drawing.
    font.setPixelSize(height);
    return font;
}

QList<QStringList> Paginate(const PageRect& target, const QString& text) {
    const Box box = boxOf(target);
    const QFontMetricsF metrics(ListingFont());
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    // For a target 1900 units wide and a character 20 wide, 1805 / 20 gives 90 columns.
    const int columns = advance > 0 ? int(std::floor(box.width * 0.95 / advance)) : 0;
    // One line of each page is the page number.
    const int rows = int(std::floor(box.height / metrics.lineSpacing())) - 1;
    QList<QStringList> pages;
    if (columns < 1 || rows < 1)
        return pages;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A listing that ends in a line feed splits into one extra empty line, which could otherwise
    // start a page of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList page;
    const auto add = [&](const QString& line) {
        // A full page is stored only when another line arrives, so a text that exactly fills its
        // pages leaves no blank page behind.
        if (page.size() == rows) {
            pages << page;
            page.clear();
        }
        page << line;
    };
    for (const QString& line : lines) {
        // A wrapped line keeps the indent of the line it continues.
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' '))
            ++indent;
        QString rest = line;
        // With 80 columns, a 200-character line indented by 4 yields 80 characters, then 6 blanks
        // and the remaining 120, which is cut once more and leaves 52. Capping the blanks at half
        // the columns makes the rest shorter on every round, so the loop ends.
        while (rest.size() > columns) {
            add(rest.left(columns));
            rest = QString(qMin<qsizetype>(indent + 2, columns / 2), QLatin1Char(' ')) + rest.mid(columns);
        }
        add(rest);
    }
    if (!page.isEmpty())
        pages << page;
    return pages;
}

void DrawPage(QPainter& painter, const PageRect& target, const QStringList& lines, int page, int pages) {
    const Box box = boxOf(target);
    // An empty target would divide by zero in the scale below.
    if (box.width <= 0 || box.height <= 0)
        return;
    // Draw in a frame with y downwards and the page's units, so glyphs stand upright.
    const QTransform t = painter.transform();
    const QRectF device =
        QRectF(t.map(QPointF(target.left, target.top)), t.map(QPointF(target.right, target.bottom)))
            .normalized();
    painter.save();
    // The corners were mapped to device coordinates beforehand, so the old transform, which may
    // flip y, can be dropped without losing the position.
    painter.resetTransform();
    painter.translate(device.topLeft());
    painter.scale(device.width() / box.width, device.height() / box.height);
    painter.setFont(ListingFont());
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(painter.font());
    double y = metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
    // A single page gets no footer, although Paginate keeps the row free in any case.
    if (pages > 1) {
        const QString foot = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
        painter.drawText(
            QPointF((box.width - metrics.horizontalAdvance(foot)) / 2, box.height - metrics.descent()), foot);
    }
    painter.restore();
}

QByteArray ClipboardText(const QString& listing) {
    QString crlf = listing;
    // The listing must use bare line feeds; an existing CR LF would become CR CR LF.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toUtf8();
}

} // namespace CCfgDocPrint
