#include "CCfgDocPrint.h"
#include "CPrintHeader.h"
#include <QFont>
#include <QPainter>
#include <cstdlib>

namespace CCfgDocPrint {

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

int DrawFitted(QPainter& painter, const PageRect& target, const QString& text) {
    const int width = std::abs(target.right - target.left);
    const int height = std::abs(target.top - target.bottom);
    const QRect box(std::min(target.left, target.right), std::min(target.top, target.bottom), width, height);
    for (int h = 49; h >= 1; --h) {
        QFont font(QStringLiteral("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setWeight(QFont::Normal);
        font.setPixelSize(h);
        const QFont previous = painter.font();
        painter.setFont(font);
        const QRect extent = painter.boundingRect(QRect(box.topLeft(), QSize(0, 0)), Qt::AlignLeft | Qt::AlignTop, text);
        const bool fits = std::abs(extent.width()) < width * 95 / 100 && std::abs(extent.height()) < height;
        if (fits)
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        painter.setFont(previous);
        if (fits)
            return 0;
    }
    return 1;
}

QByteArray ClipboardText(const QString& listing) {
    QString crlf = listing;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toLatin1();
}

} // namespace CCfgDocPrint
