#pragma once
// The one message-box service: every message to the operator goes through messageBox. The type
// and the answer use the Windows values (MB_* flags, ID* results). A test installs a responder
// that answers instead of a window; with VAXO_NONINTERACTIVE=1 every box takes its default button
// and is written to stderr, so scripted runs never wait. Otherwise a modal QMessageBox runs on the
// GUI thread (a call from another thread waits for it there). Every call is recorded.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <vector>

// Buttons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
// Modality and placement (accepted; every box here is application-modal and on top).
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

struct MessageBoxCall {
    QString text;
    QString caption;
    UINT type = MB_OK;
    int answer = 0; // filled in once the box is answered
};

// Shows a message box and answers the button chosen. An empty caption is the application's name.
int messageBox(const QString& text, UINT type = MB_OK, const QString& caption = {});
// The same with the text of string-table entry stringId.
int messageBox(UINT stringId, UINT type = MB_OK, const QString& caption = {});

// The answer a box of this type takes by default (its default button).
int messageBoxDefaultAnswer(UINT type);
// The answers a box of this type can give, in button order.
std::vector<int> messageBoxAnswers(UINT type);

// Installs (or, with an empty function, removes) the responder that answers every box.
using MessageBoxResponder = std::function<int(const MessageBoxCall&)>;
void setMessageBoxResponder(MessageBoxResponder responder);
// The boxes shown since the last clear (the most recent 1000), with their answers.
std::vector<MessageBoxCall> messageBoxCalls();
void clearMessageBoxCalls();
