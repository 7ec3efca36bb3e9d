/*
 * Loads the log text so far, then follows SimLog's signals to append or clear, and passes mouse
 * moves on to the model before the normal text handling.
 */
#include "CSimLogView.h"

#include "SimLog.h"
#include "SimModel.h"

#include <QMouseEvent>

namespace {
QString forDisplay(QString text) { return text.remove(u'\r'); }
} // namespace

CSimLogView::CSimLogView(SimModel* model, QWidget* parent) : QPlainTextEdit(parent), m_model(model) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Mouse events of a scroll area arrive at its viewport, so tracking is needed there too for
    // moves without a button.
    viewport()->setMouseTracking(true);
    SimLog& log = SimLog::instance();
    setPlainText(forDisplay(QString::fromLatin1(log.text().c_str())));
    connect(&log, &SimLog::appended, this, &CSimLogView::appendPiece);
    connect(&log, &SimLog::cleared, this, &QPlainTextEdit::clear);
}

void CSimLogView::appendPiece(const QString& piece) {
    // A separate cursor on the document leaves the user's own cursor and selection alone.
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(forDisplay(piece));
}

void CSimLogView::mouseMoveEvent(QMouseEvent* event) {
    if (m_model) {
        const QPoint p = event->position().toPoint();
        const QSize s = viewport()->size();
        m_model->mouseMove(p.x(), p.y(), s.width(), s.height(), event->buttons() & Qt::LeftButton,
                           event->buttons() & Qt::RightButton);
    }
    QPlainTextEdit::mouseMoveEvent(event);
}
