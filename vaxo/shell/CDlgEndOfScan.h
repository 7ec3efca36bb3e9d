#pragma once
// Asks the operator, when a scan has ended, what to do with it: save it and analyse it (1221), close
// it without saving (1223), or analyse it without saving (1224); an aborted scan may be truncated to
// the data collected. While the capture link is capturing it answers the save choice at once, without
// showing itself.
#include "platform/WinTypes.h"
#include "setora/framework/CCfgDialog.h"

class QCheckBox;
class QPushButton;

class CDlgEndOfScan : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 233;
    static constexpr int IDC_SAVE = 1221;
    static constexpr int IDC_CLOSE = 1223;
    static constexpr int IDC_ANALYSIS = 1224;
    static constexpr int IDC_TRUNCATE = 1225;

    // finished: the scan ended normally (FALSE: it was aborted).
    explicit CDlgEndOfScan(BOOL finished, QWidget* parent = nullptr);

    // The chosen button's id. Unattended (VAXO_NONINTERACTIVE=1) the dialog is not shown and answers
    // 1224, as Enter and Escape do; while the capture link captures it answers 1221.
    int DoModal();
    BOOL OnInitDialog() override;
    // Enter and Escape.
    void OnOK();
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    QPushButton* button(int id) const;
    QCheckBox* truncateBox() const { return m_truncate; }

    BOOL m_bFinished;
    BOOL m_bTruncate = FALSE;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // A button: the check box is read, then the dialog ends with the button's id.
    void OnButton(int id);
    // The capture link is connected and capturing.
    static bool capturing();

    QPushButton* m_save = nullptr;
    QPushButton* m_analysis = nullptr;
    QPushButton* m_close = nullptr;
    QCheckBox* m_truncate = nullptr;
    int m_nEndAtOnce = 0;
};
