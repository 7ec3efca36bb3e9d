#pragma once
// The view of the document/view framework: a widget that shows one document, draws in OnDraw, is
// refreshed through OnUpdate and set up once by OnInitialUpdate, and prints through the print loop
// (OnFilePrint, OnFilePrintPreview). Commands it does not handle go to its document.
#include "platform/CommandRouting.h"
#include "platform/RegisteredMessage.h"

#include <QWidget>

#include <optional>

class QPainter;
class CPrintInfo;
class Document;
class ChildFrame;

class View : public QWidget, public CmdTarget, public MessageTarget {
public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Document* GetDocument() const { return m_pDocument; }
    // Attaches the view to doc (the template does this when it builds the frame); null detaches it.
    void setDocument(Document* doc);
    // The child frame around the view, or null.
    ChildFrame* GetParentFrame() const;

    // Once, before the frame is first shown: the base calls OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // The document changed; the base repaints the whole view.
    virtual void OnUpdate(View* sender, LPARAM hint, QObject* hintObject);
    virtual void OnDraw(QPainter* painter);
    // The view became (activate TRUE) or stopped being the active view of the active frame.
    virtual void OnActivateView(BOOL activate, View* activateView, View* deactiveView);

    // Saves the document as the view's File > Save does, the view reporting its own failures: whether a
    // file was written, or nothing when the view has no save of its own (the base).
    virtual std::optional<BOOL> SaveDocumentFile() { return std::nullopt; }

    // Printing. OnPreparePrinting sets up the job (the base runs DoPreparePrinting); FALSE cancels it.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    // The print dialog, unless the job prints directly or is a preview; FALSE when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(QPainter* dc, CPrintInfo* info);
    // Before each page: the mapping and whether the job goes on (info->m_bContinuePrinting). The
    // base goes on while the last page is known, else prints one page.
    virtual void OnPrepareDC(QPainter* dc, CPrintInfo* info);
    // One page; the base draws the view (OnDraw).
    virtual void OnPrint(QPainter* dc, CPrintInfo* info);
    // After the last page; dc is null when a preview ends.
    virtual void OnEndPrinting(QPainter* dc, CPrintInfo* info);
    // The preview window closed; the base ends the printing.
    virtual void OnEndPrintPreview(QPainter* dc, CPrintInfo* info);
    // File > Print (direct: Print Direct, without the dialog) and File > Print Preview.
    void OnFilePrint(BOOL direct = FALSE);
    void OnFilePrintPreview();

    BOOL OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe = false) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class Document;
    Document* m_pDocument = nullptr;
};
