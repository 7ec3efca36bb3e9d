/*
 * Shows the progress of work that goes on in the caller: GoModal opens the window and returns at
 * once, and the work then reports steps and polls for a cancel. The setters store their value and
 * ask for a refresh, which runs on the window's own thread and is queued there when the call comes
 * from another. Work on the window's thread has to pump events, or a click on Cancel is not seen.
 */
#include "CMfcProgressWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

CMfcProgressWnd::CMfcProgressWnd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_label = new QLabel(this);
    m_label->setMinimumWidth(280);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_cancel, &QPushButton::clicked, this, &CMfcProgressWnd::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
}

CMfcProgressWnd::~CMfcProgressWnd() = default;

BOOL CMfcProgressWnd::GoModal(QWidget* parent, int lower, int upper, const QString& text,
                              const QString& caption) {
    if (parent && parent != parentWidget())
        setParent(parent, windowFlags());
    setWindowTitle(caption);
    m_cancelled = false;
    m_closing = false;
    SetRange(lower, upper);
    m_pos = lower;
    SetText(text);
    // Qt applies a change of modality only when a window is next shown, so this comes before
    // show().
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    refresh();
    show();
    raise();
    PeekAndPump();
    // Pumping may already have handled a close, so the result tells whether the window is still
    // up.
    return isVisible() ? TRUE : FALSE;
}

void CMfcProgressWnd::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = std::max(lower, upper);
    queueRefresh();
}

void CMfcProgressWnd::SetText(const QString& text) {
    {
        std::lock_guard lock(m_textLock);
        m_text = text;
    }
    queueRefresh();
}

int CMfcProgressWnd::SetPos(int pos) {
    const int previous = m_pos.exchange(pos);
    queueRefresh();
    return previous;
}

int CMfcProgressWnd::StepIt() {
    const int previous = m_pos.fetch_add(m_step);
    queueRefresh();
    return previous;
}

void CMfcProgressWnd::PeekAndPump() {
    // Only the window's thread pumps; from a worker thread this does nothing.
    if (QThread::currentThread() == thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL CMfcProgressWnd::PeekPumpStepCancel() {
    StepIt();
    PeekAndPump();
    return Cancelled();
}

void CMfcProgressWnd::Close() {
    // Set before hiding, so that a close event from here on does not count as a cancel.
    m_closing = true;
    if (QThread::currentThread() == thread())
        hide();
    else
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

// Whole percent, rounded down: 30 in 10..50 gives 20 * 100 / 40 = 50. Positions outside the range
// are clamped, and the wide type keeps the product from overflowing. An empty range would divide
// by zero, so it gives 100 from the upper end on and 0 below.
int CMfcProgressWnd::Percent(int pos, int lower, int upper) {
    if (upper <= lower)
        return pos >= upper ? 100 : 0;
    const long long done = std::clamp<long long>(pos, lower, upper) - lower;
    return int(done * 100 / (static_cast<long long>(upper) - lower));
}

QString CMfcProgressWnd::FormatText(const QString& text, int percent) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At 40 percent "Scan %d%%" becomes "Scan 40%". A % before another character, or at the
        // very end, is copied as it stands.
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            if (text[i + 1] == QLatin1Char('d')) {
                out += QString::number(percent);
                ++i;
                continue;
            }
            if (text[i + 1] == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void CMfcProgressWnd::reject() {
    // Cancel only asks: the work sees it at its next poll and closes the window itself.
    m_cancelled = true;
    m_cancel->setEnabled(false);
}

void CMfcProgressWnd::closeEvent(QCloseEvent* e) {
    // Closing the window (or quitting the program) cancels the work and lets the window go, so it
    // never holds the program open.
    if (!m_closing)
        reject();
    // Not the dialog's own handling: that keeps a window its reject leaves open.
    e->accept();
}

void CMfcProgressWnd::queueRefresh() {
    if (QThread::currentThread() == thread()) {
        refresh();
        return;
    }
    // Only the call that turns the flag from false to true posts a refresh, so a fast worker does
    // not flood the event queue.
    if (!m_refreshQueued.exchange(true))
        QMetaObject::invokeMethod(this, &CMfcProgressWnd::refresh, Qt::QueuedConnection);
}

void CMfcProgressWnd::refresh() {
    // Cleared before the values are read: a change made after the reads then queues a new refresh
    // and is not lost.
    m_refreshQueued = false;
    const int lower = m_lower, upper = m_upper, pos = m_pos;
    QString text;
    {
        std::lock_guard lock(m_textLock);
        text = m_text;
    }
    const int percent = Percent(pos, lower, upper);
    m_bar->setRange(0, 100);
    m_bar->setValue(percent);
    m_label->setText(FormatText(text, percent));
    // Reaching the upper end hides the window without a call to Close. The test for a non-empty
    // range keeps a window opened with equal limits from vanishing at its first refresh.
    if (pos >= upper && upper > lower && isVisible()) {
        m_closing = true;
        hide();
    }
}
