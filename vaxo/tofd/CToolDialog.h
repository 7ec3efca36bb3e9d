#pragma once
// CToolDialog: the base of the TOFD view's analysis tools. A tool is a small state machine: each step
// (DoModal) reads the area the user just picked on the B-scan (m_rect), advances m_nState and returns
// it; the view then places cursor items, shows a prompt, opens a dialog or processes. State 0 is not
// started, 1 apply, 2 cancel; any other state is a prompt or dialog id.
#include "outside/vunlib/CFloatRect.h"
#include "setora/framework/CCfgDialog.h"

#include <functional>

class QBoxLayout;

class CTofdView;

class CToolDialog : public CCfgDialog {
    Q_OBJECT
public:
    // A tool that shows no window, driven by the view.
    explicit CToolDialog(CTofdView* view);
    // A tool with dialog templateId.
    CToolDialog(UINT templateId, QWidget* parent);
    // Restores the status bar's default help text.
    ~CToolDialog() override;

    // The step: advances m_nState and returns it.
    virtual int DoModal();
    // Asks for the next step: a tool of a view posts its command to the view; otherwise the step runs
    // at once. Nothing in state 0.
    virtual void NextStep();
    // The whole-cell area (null: m_rect) must be wider than minWidth and taller than minHeight;
    // otherwise the width or height message is shown with Retry and Cancel (Cancel: state 2).
    BOOL CheckAreaSize(CFloatRect* area, int minWidth, int minHeight);
    // Keeps the focused control's id and ends the dialog with result.
    void EndTool(int result);
    BOOL OnInitDialog() override;

    CTofdView* GetView() const { return m_pView; }

    CFloatRect m_rect{-1.0f, -1.0f, -1.0f, -1.0f};
    int m_nState = 0;
    int m_nFocusID = 0;

protected:
    // The command the tool posts to its view for the next step.
    virtual UINT ToolCommand() const { return 0; }
    // Runs the dialog modally (OnInitDialog first); its result.
    int RunDialog() { return CCfgDialog::DoModal(); }
    // OK (id 1) and Cancel (id 2) at the foot of layout, calling ok and cancel.
    void addOkCancel(QBoxLayout* layout, const std::function<void()>& ok,
                     const std::function<void()>& cancel);
    // An area check for the step tables.
    static int checkArea(void* tool, CFloatRect& area);

    CTofdView* m_pView = nullptr;
};
