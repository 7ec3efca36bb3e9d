/*
 * Gets an answer to a message, with or without a window, and records it. messageBox builds a call
 * record and takes the answer from the installed responder, else from the type's default button
 * when no window may be shown, else from a modal box on the GUI thread. Buttons and default are
 * derived from the type flags alone, so the paths with and without a window agree on the default.
 * One mutex guards the responder and the record list, and is not held while an answer is awaited.
 */
#include "platform/MessageBox.h"

#include "platform/StringTable.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

std::mutex g_mutex;
MessageBoxResponder g_responder;
std::deque<MessageBoxCall> g_calls;
constexpr size_t kMaxRecorded = 1000;

// Drops the oldest entries beyond the limit, so a long run keeps a bounded list.
void record(const MessageBoxCall& call) {
    std::lock_guard lock(g_mutex);
    g_calls.push_back(call);
    while (g_calls.size() > kMaxRecorded)
        g_calls.pop_front();
}

// Qt has no Try Again or Continue button, so these borrow Retry and Ignore; showBox then changes
// their labels.
QMessageBox::StandardButton buttonFor(int answer) {
    switch (answer) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDTRYAGAIN:
        return QMessageBox::Retry;
    case IDCONTINUE:
        return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon iconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// A modal box on the GUI thread.
int showBox(const MessageBoxCall& call) {
    const std::vector<int> answers = messageBoxAnswers(call.type);
    QMessageBox box(iconFor(call.type), call.caption, call.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Each button is kept with its answer, since the Qt button alone cannot tell IDTRYAGAIN from
    // IDRETRY.
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (int a : answers) {
        QPushButton* b = box.addButton(buttonFor(a));
        if (a == IDTRYAGAIN)
            b->setText(QMessageBox::tr("&Try Again"));
        else if (a == IDCONTINUE)
            b->setText(QMessageBox::tr("&Continue"));
        buttons.emplace_back(b, a);
    }
    const int def = messageBoxDefaultAnswer(call.type);
    for (auto& [b, a] : buttons) {
        if (a == def)
            box.setDefaultButton(b);
        // Escape and the window's close button give Cancel, the No of a Yes/No box, or the only
        // button. An Abort/Retry/Ignore box matches none of these, so it gets no escape button
        // here.
        if (a == IDCANCEL || (a == IDNO && answers.size() == 2) || answers.size() == 1)
            box.setEscapeButton(b);
    }
    if (call.type & (MB_TOPMOST | MB_SYSTEMMODAL))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    for (auto& [b, a] : buttons)
        if (box.clickedButton() == b)
            return a;
    // Closed without a button: the escape answer, as Windows gives IDCANCEL or the only button.
    for (int a : answers)
        if (a == IDCANCEL)
            return a;
    return answers.size() == 1 ? answers.front() : def;
}

} // namespace

std::vector<int> messageBoxAnswers(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    // MB_OK and unknown type values both end here, so the list is never empty and front() can be
    // relied on.
    default:
        return {IDOK};
    }
}

int messageBoxDefaultAnswer(UINT type) {
    const std::vector<int> answers = messageBoxAnswers(type);
    // The default-button flags count in steps of 0x100: MB_YESNO with MB_DEFBUTTON2 gives index 1,
    // so IDNO. An index past the last button, such as MB_DEFBUTTON3 on that box, falls back to the
    // first, IDYES.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers[index] : answers.front();
}

int messageBox(const QString& text, UINT type, const QString& caption) {
    MessageBoxCall call{text, caption, type, 0};
    if (call.caption.isEmpty())
        call.caption = QCoreApplication::applicationName();

    // The responder is called on a copy outside the lock, so it may itself call messageBox or
    // setMessageBoxResponder without deadlocking.
    MessageBoxResponder responder;
    {
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    if (responder) {
        call.answer = responder(call);
    } else if (qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1") ||
               !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        call.answer = messageBoxDefaultAnswer(type);
        fprintf(stderr, "[message box] %s: %s -> %d\n", qPrintable(call.caption), qPrintable(call.text),
                call.answer);
        fflush(stderr);
    } else if (QThread::currentThread() == qApp->thread()) {
        call.answer = showBox(call);
    } else {
        int answer = 0;
        // The lambda may capture locals by reference because this thread waits until it has run.
        QMetaObject::invokeMethod(
            qApp, [&] { answer = showBox(call); }, Qt::BlockingQueuedConnection);
        call.answer = answer;
    }
    // Recorded only after the answer is known, so a nested box appears in the list before the one
    // that was waiting for it.
    record(call);
    return call.answer;
}

int messageBox(UINT stringId, UINT type, const QString& caption) {
    return messageBox(loadString(stringId), type, caption);
}

void setMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

std::vector<MessageBoxCall> messageBoxCalls() {
    std::lock_guard lock(g_mutex);
    return {g_calls.begin(), g_calls.end()};
}

void clearMessageBoxCalls() {
    std::lock_guard lock(g_mutex);
    g_calls.clear();
}
