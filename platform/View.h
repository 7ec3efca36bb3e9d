#pragma once
// The view of the document/view framework: a widget that shows one document, draws in OnDraw, is
// refreshed through OnUpdate and set up once by OnInitialUpdate. Commands it does not handle go to
// its document.
#include "platform/CommandRouting.h"
#include "platform/RegisteredMessage.h"

#include <QWidget>

#include <optional>

class QPainter;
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
