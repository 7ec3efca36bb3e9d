#pragma once
// CMfcProgressWnd: the progress window of long work. GoModal shows it over a range with a caption
// and a text and holds the rest of the program still; the work steps it (from any thread), polls
// Cancelled after each step, and closes it; it closes itself when the end of the range is reached.
#include "platform/WinTypes.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;

class CMfcProgressWnd : public QDialog {
    Q_OBJECT
public:
    explicit CMfcProgressWnd(QWidget* parent = nullptr);
    ~CMfcProgressWnd() override;

    // Shows the window modal over parent (over every window without one) for positions lower to
    // upper. A "%d" in text shows the percentage done ("%d%% Complete"). TRUE when shown.
    BOOL GoModal(QWidget* parent, int lower, int upper, const QString& text,
                 const QString& caption = QStringLiteral("Progress"));

    // The calls below may come from any thread; the window follows on the GUI thread.
    void SetRange(int lower, int upper);
    void SetText(const QString& text);
    void SetStep(int step) { m_step = step; }
    // Sets the position; answers the previous one.
    int SetPos(int pos);
    int GetPos() const { return m_pos; }
    // Advances by the step; answers the previous position.
    int StepIt();
    // TRUE once the operator pressed Cancel or Escape (the window stays until the work closes it),
    // or closed the window.
    BOOL Cancelled() const { return m_cancelled ? TRUE : FALSE; }

    // GUI thread: lets the window and the program repaint and take the Cancel press.
    void PeekAndPump();
    // GUI thread: StepIt, PeekAndPump, then TRUE when the operator cancelled.
    BOOL PeekPumpStepCancel();
    // Closes the window (any thread).
    void Close();

    // The percentage done of a position in a range, 0 to 100.
    static int Percent(int pos, int lower, int upper);
    // The text shown: "%d" replaced by the percentage and "%%" by "%".
    static QString FormatText(const QString& text, int percent);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Brings the window up to the position and text (GUI thread).
    void refresh();
    void queueRefresh();

    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    std::atomic<int> m_lower{0};
    std::atomic<int> m_upper{100};
    std::atomic<int> m_pos{0};
    std::atomic<int> m_step{1};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_refreshQueued{false};
    std::atomic<bool> m_closing{false};
    mutable std::mutex m_textLock;
    QString m_text;
};
