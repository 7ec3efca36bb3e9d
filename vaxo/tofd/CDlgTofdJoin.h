#pragma once
// CDlgTofdJoin: the join tool. The main frame's instance runs the join of a second TOFD scan onto the
// active one (choose the file, compare the scans, a datum pick in each view, merge); each of the two
// views makes its own instance as the active tool of its datum pick (the picked cell is m_rect).
// States of the main tool: 2 start, 3 choose the file, 4 compare, 5 waiting for the second scan's
// datum, 6 waiting for the first scan's datum, 1 finished.
#include "CToolDialog.h"

#include "CTofdView.h"

#include "shell/CMainFrame.h"

#include "platform/ChildFrame.h"

#include <QPointer>

class ChildFrame;

class CDlgTofdJoin : public CToolDialog, public CMainFrameJoinTool {
    Q_OBJECT
public:
    // Command of a view's datum pick.
    static constexpr UINT kPickCommand = 32905;
    static constexpr int kPicking = 32905;

    // The main frame's tool: keeps the application's automatic maximise of scan windows and switches it
    // off while the join runs.
    explicit CDlgTofdJoin(CMainFrame* owner);
    // A view's datum pick.
    explicit CDlgTofdJoin(CTofdView* view);
    // Puts the kept maximise option back.
    ~CDlgTofdJoin() override;

    // CMainFrameJoinTool
    int GetState() const override { return m_nState; }
    void SetState(int state) override { m_nState = state; }
    // Destroys the second scan's frame without a save prompt (unless the scan was open before the join
    // began) and forgets it.
    void CloseSecondScan() override;
    // One step of the join.
    void JoinScans() override;

    // The pick step: 2 stays (ended), a pick in progress becomes 1 (picked), anything else starts one.
    int DoModal() override;
    // Merges the second view's scan onto the first's with the picked datum cells; FALSE (with its
    // message) when refused, nothing changed then.
    BOOL JoinBuffers(CTofdView* first, CTofdView* second);

    CTofdView* GetFirstView() const { return m_pFirstView; }
    CTofdView* GetSecondView() const { return m_pSecondView; }

protected:
    UINT ToolCommand() const override { return kPickCommand; }

private:
    void postContinue();
    void chooseFile();
    void compareScans();
    void finishJoin();
    void watch(QObject* object);
    // One of the tracked windows went: the join ends.
    void onGone();

    CMainFrame* m_pOwner = nullptr;
    QPointer<CTofdView> m_pFirstView;
    QPointer<CTofdView> m_pSecondView;
    QPointer<ChildFrame> m_pFirstFrame;
    bool m_bSecondWasOpen = false;
    bool m_bKeptMaxView = false;
    int m_nKeptMaxView = 0;
};
