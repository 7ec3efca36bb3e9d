#pragma once
// MDI child frames: ChildFrame holds a document's view inside the main frame's MDI area, keeps its
// active view, titles itself after the document and applies the close rules (the document decides
// whether its last frame may close). FixedChildFrame is the variant that keeps the size of its view.
#include "platform/CommandRouting.h"
#include "platform/RegisteredMessage.h"

#include <QList>
#include <QMdiSubWindow>

class Document;
class View;
class MainFrame;

// Show commands of ActivateFrame.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

class ChildFrame : public QMdiSubWindow, public CmdTarget, public MessageTarget {
public:
    explicit ChildFrame(QWidget* parent = nullptr);
    ~ChildFrame() override;

    // Puts view (owned from now on) into the frame and makes it the active view.
    void setView(View* view);
    View* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(View* view, BOOL notify = TRUE);
    Document* GetActiveDocument() const;
    MainFrame* GetMDIFrame() const;

    // Shows and activates the frame; -1 is the default show command (shown normally).
    virtual void ActivateFrame(int nCmdShow = -1);
    // Caption from the document's title; a document shown in several frames gets ":n" added.
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    // Activation change among the MDI children (activated and deactivated may be null).
    virtual void OnMDIActivate(BOOL activate, ChildFrame* activated, ChildFrame* deactivated);
    // The close request: asks the document (CanCloseFrame), closes the document with its last frame.
    virtual void OnClose();
    // Removes the frame at once: views leave their documents, the window goes (deleted later).
    void DestroyWindow();
    bool isDestroyed() const { return m_bDestroyed; }

    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

    // Active view (and its document), then the frame's own handlers.
    BOOL OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe = false) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    View* m_pViewActive = nullptr;
    bool m_bDestroyed = false;
};

class FixedChildFrame : public ChildFrame {
public:
    explicit FixedChildFrame(QWidget* parent = nullptr);
    // Never maximised: a maximise request shows the frame at its fixed size.
    void ActivateFrame(int nCmdShow = -1) override;
    // Sizes the frame to its view's size hint.
    void fitToView();
};
