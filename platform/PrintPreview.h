#pragma once
// The print preview window: the pages of a view's print job as they will come out, with paging,
// zoom, Print and Close. The job's OnBeginPrinting runs when the pages are first drawn, and the
// view's OnEndPrintPreview once when the window closes; closing it returns to the window it was
// opened from.
#include <QPointer>
#include <QPrinter>
#include <QWidget>

#include <memory>

class CPrintInfo;
class QLabel;
class QPrintPreviewWidget;
class View;

class PrintPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Takes a prepared job (OnPreparePrinting done); the window deletes itself when closed.
    PrintPreviewWindow(View* view, std::unique_ptr<CPrintInfo> info, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;

    int pageCount() const;
    int currentPage() const;
    void nextPage();
    void prevPage();
    // Closes the preview and prints the job through the print dialog.
    void printFromPreview();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void render(QPrinter* printer);
    void showPage();
    void finish();

    QPointer<View> m_view;
    std::unique_ptr<CPrintInfo> m_info;
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
    bool m_begun = false;
    bool m_finished = false;
};
