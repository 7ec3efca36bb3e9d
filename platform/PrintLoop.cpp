/*
 * Runs a view's print job page by page and sets the painter's mapping for it. printJob prepares
 * the job, starts the painter and hands both to printPages, which calls the view in a fixed order;
 * the preview calls printPages itself and holds back the begin or end call.
 */
#include "platform/PrintLoop.h"

#include "platform/MessageBox.h"
#include "platform/PrintInfo.h"
#include "platform/View.h"

#include <QPainter>
#include <QPrinter>

void SetMapMode(QPainter* painter, int mode) {
    if (!painter || !painter->device())
        return;
    painter->resetTransform();
    QPaintDevice* device = painter->device();
    switch (mode) {
    case MM_LOMETRIC:
        // An inch is 254 units of 0.1 mm, so at 508 dpi one unit is 2 pixels; the negative y
        // factor makes y grow upwards.
        painter->scale(device->logicalDpiX() / 254.0, -device->logicalDpiY() / 254.0);
        break;
    case MM_LOENGLISH:
        painter->scale(device->logicalDpiX() / 100.0, -device->logicalDpiY() / 100.0);
        break;
    default:
        break;
    }
}

WinRect LogicalPageRect(const QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (!device)
        return {};
    // Maps the device corners back through the inverse: at 600 dpi in MM_LOENGLISH a unit is 6
    // pixels, so 4800 by 6000 pixels give right 800 and bottom -1000.
    const QTransform toLogical = painter.transform().inverted();
    const QPointF topLeft = toLogical.map(QPointF(0, 0));
    const QPointF bottomRight = toLogical.map(QPointF(device->width(), device->height()));
    return WinRect(LONG(qRound(topLeft.x())), LONG(qRound(topLeft.y())), LONG(qRound(bottomRight.x())),
                   LONG(qRound(bottomRight.y())));
}

namespace printloop {

int printPages(View& view, CPrintInfo& info, QPainter& painter, QPagedPaintDevice& device, bool begin,
               bool end) {
    if (begin)
        view.OnBeginPrinting(&painter, &info);
    int printed = 0;
    const UINT first = info.GetFromPage();
    const UINT last = info.GetToPage();
    for (info.m_nCurPage = first; info.m_nCurPage <= last; ++info.m_nCurPage) {
        painter.resetTransform();
        info.m_bContinuePrinting = TRUE;
        view.OnPrepareDC(&painter, &info);
        if (!info.m_bContinuePrinting)
            break;
        // The painter starts on the first page, so a break is needed just between pages; coming
        // after OnPrepareDC, it leaves no blank page when the view ends the job.
        if (printed > 0)
            device.newPage();
        info.m_rectDraw = LogicalPageRect(painter);
        painter.save();
        view.OnPrint(&painter, &info);
        painter.restore();
        ++printed;
    }
    if (end)
        view.OnEndPrinting(&painter, &info);
    return printed;
}

int printJob(View& view, bool direct) {
    CPrintInfo info;
    info.m_bDirect = direct ? TRUE : FALSE;
    if (!view.OnPreparePrinting(&info))
        return 0;
    QPrinter* printer = info.GetPrinter();
    QPainter painter;
    if (!painter.begin(printer)) {
        messageBox(QStringLiteral("The document could not be printed: the printer could not be started."),
                   MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    const int printed = printPages(view, info, painter, *printer);
    painter.end();
    return printed;
}

} // namespace printloop
