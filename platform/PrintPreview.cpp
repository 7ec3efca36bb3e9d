/*
 * Shows a view's print job in a window by running the print loop on a preview printer whenever
 * QPrintPreviewWidget asks for its pages. The constructor prepares the printer and the connections
 * and then triggers the first drawing, which calls back into render. The view hears of the job's
 * beginning at the first drawing and of its end once, through finish, which both the close event
 * and the destructor call.
 */
#include "platform/PrintPreview.h"

#include "platform/Document.h"
#include "platform/PrintDialog.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/View.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

PrintPreviewWindow::PrintPreviewWindow(View* view, std::unique_ptr<CPrintInfo> info, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(view), m_info(std::move(info)),
      m_printer(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("PrintPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    const Document* doc = view ? view->GetDocument() : nullptr;
    setWindowTitle(doc && !doc->GetTitle().isEmpty() ? doc->GetTitle() + QStringLiteral(" - Print Preview")
                                                     : QStringLiteral("Print Preview"));
    m_info->m_bPreview = TRUE;
    // A preview whose view has gone has nothing left to show.
    if (view) {
        connect(view, &QObject::destroyed, this, [this] {
            m_view = nullptr; // half destroyed: not to be called
            close();
        });
    }
    applyPrinterSetup(m_printer);
    // The job borrows this printer, so GetPrinter does not make one of its own; the window owns
    // both.
    m_info->SetPrinter(&m_printer);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    // Connected before updatePreview below, which emits paintRequested straight away.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &PrintPreviewWindow::render);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &PrintPreviewWindow::showPage);

    auto* bar = new QHBoxLayout;
    const auto button = [&](const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("&Print..."), &PrintPreviewWindow::printFromPreview);
    button(QStringLiteral("&Next Page"), &PrintPreviewWindow::nextPage);
    button(QStringLiteral("Pre&v Page"), &PrintPreviewWindow::prevPage);
    button(QStringLiteral("Zoom &In"), [this] { m_preview->zoomIn(); });
    button(QStringLiteral("Zoom &Out"), [this] { m_preview->zoomOut(); });
    button(QStringLiteral("&Close"), &QWidget::close);
    // Made before updatePreview too, as showPage writes to it when the preview changes.
    m_pageLabel = new QLabel(this);
    bar->addStretch(1);
    bar->addWidget(m_pageLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    new QShortcut(QKeySequence(Qt::Key_PageDown), this, this, &PrintPreviewWindow::nextPage);
    new QShortcut(QKeySequence(Qt::Key_PageUp), this, this, &PrintPreviewWindow::prevPage);

    if (parent)
        resize(parent->size());
    else
        resize(800, 1000);
    // The pages are drawn at once, so the window shows the job even before it is first painted.
    m_preview->updatePreview();
}

// Covers a window destroyed without being closed, for instance with its parent; m_info is still
// alive in the destructor's body.
PrintPreviewWindow::~PrintPreviewWindow() {
    finish();
}

int PrintPreviewWindow::pageCount() const {
    return m_preview->pageCount();
}

int PrintPreviewWindow::currentPage() const {
    return m_preview->currentPage();
}

void PrintPreviewWindow::nextPage() {
    m_preview->setCurrentPage(m_preview->currentPage() + 1);
    showPage();
}

void PrintPreviewWindow::prevPage() {
    m_preview->setCurrentPage(m_preview->currentPage() - 1);
    showPage();
}

void PrintPreviewWindow::printFromPreview() {
    // A copy, because the window deletes itself after close and the delayed call must not reach
    // through it.
    QPointer<View> view = m_view;
    close();
    if (view) {
        // After the preview has gone, as the print dialog runs its own loop.
        QTimer::singleShot(0, view, [view] {
            if (view)
                view->OnFilePrint(FALSE);
        });
    }
}

void PrintPreviewWindow::closeEvent(QCloseEvent* e) {
    finish();
    QWidget::closeEvent(e);
    // Back to the window the preview was opened from, with its active child and menu.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
}

void PrintPreviewWindow::render(QPrinter* printer) {
    // A redraw after the view has gone or the job has ended draws nothing.
    if (!m_view || m_finished)
        return;
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // The widget may ask for the pages again; begin is true just for the first drawing, and end
    // stays false because finish ends the job.
    printloop::printPages(*m_view, *m_info, painter, *printer, !m_begun, false);
    m_begun = true;
    painter.end();
}

void PrintPreviewWindow::showPage() {
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount()));
}

void PrintPreviewWindow::finish() {
    if (m_finished)
        return;
    // Set before the view is called, so a close from inside that call does not end the job twice.
    m_finished = true;
    // OnEndPrintPreview pairs with OnBeginPrinting, so a preview that was never drawn skips it;
    // there is no painter by then, hence the null.
    if (m_view && m_begun)
        m_view->OnEndPrintPreview(nullptr, m_info.get());
}
