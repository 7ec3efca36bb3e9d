#pragma once
// CDlgMultiFlawList: "Indication List": a modeless list of the peaks under the pulse-echo view's
// cursor (channel, amplitude, depth), which the view refills as the mouse moves. The owner view
// holds the one pointer to it and deletes it; closing it from its title bar tells the owner at once
// (onClosed), which forgets it and deletes it later.
#include <QDialog>
#include <QPointer>

#include <functional>

class gxListCtrl;
struct UTFn2;

class CDlgMultiFlawList : public QDialog {
    Q_OBJECT
public:
    enum : unsigned { IDD = 138, IDC_LIST = 1012 };

    explicit CDlgMultiFlawList(QWidget* owner);

    void BeginUpdate();
    void AddFlaw(const UTFn2* peak);
    void EndUpdate();
    // Shows the list and gives the focus back to the owner.
    void Activate();
    gxListCtrl* GetList() const { return m_pList; }
    // The owner's handling of a title-bar close.
    std::function<void()> onClosed;

    // The row texts of a peak: channel (signed), amplitude, depth.
    static QString ChannelText(const UTFn2& peak);
    static QString AmplitudeText(const UTFn2& peak);
    static QString DepthText(const UTFn2& peak);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    gxListCtrl* m_pList;
    QPointer<QWidget> m_pOwner;
};
