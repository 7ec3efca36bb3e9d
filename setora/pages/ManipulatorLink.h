#pragma once
// What the scanner and manipulator pages share of the motor and the encoders: the motor pointer that
// is taken afresh at each activation and dropped at the first motor call answering 0, the position
// read-out's source, the stop dialog that watches a jog or a drive, the position the operator types,
// and the manipulator file dialogs.
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "platform/WinTypes.h"

class CDlgMotorStop;
class CMotor;
class CUTContext;
class QLabel;
class QPushButton;
class QWidget;
class UTFn15;
class UTFn6;

class ManipulatorLink {
public:
    explicit ManipulatorLink(QWidget* page) : m_page(page) {}
    ~ManipulatorLink();
    ManipulatorLink(const ManipulatorLink&) = delete;
    ManipulatorLink& operator=(const ManipulatorLink&) = delete;

    // Takes the application's motor (null without one).
    void TakeMotor();
    CMotor* Motor() const { return m_pMotor; }
    // Calls fn with the motor and drops the motor when it answers 0; FALSE without a motor or then.
    BOOL Call(const std::function<BOOL(CMotor*)>& fn);
    BOOL Configure(CUTContext* context);
    BOOL Stop(int axis);

    // The axis position in counts: from the motor when hardware object 0 says positions come from it
    // (a failing motor is dropped and the encoder read instead), else from the encoder; nothing
    // without hardware object 0 or when the read fails.
    std::optional<LONG> Position(int index, const UTFn6& axis);
    // The two limit switches (first, second), each preset to 0; nothing without a motor or when the
    // call failed.
    std::optional<std::pair<int, int>> Limits(int index);

    // Jogs the axis at speed (times its direction) and watches it with the stop dialog until it ends;
    // then stops the axis.
    void Jog(int index, UTFn6* axis, int speed);
    // Asks for a position and drives the axis there, watched by the stop dialog.
    void Goto(int index, UTFn6* axis);
    // Asks for a position and presets the encoder (and the motor) to it.
    void Preset(int index, UTFn6* axis);
    // Feeds the running stop dialog the counts of axis when it watches that axis.
    void Feed(const UTFn6* axis, LONG counts);
    CDlgMotorStop* StopDialog() const { return m_pStopDlg; }

    // Runs the position dialog; the position typed, or nothing when cancelled, when a motor is needed
    // and there is none, or when the text is no finite number (then with a message).
    std::optional<float> AskPosition(bool needsMotor);
    // The Load (open) or Save dialog of manipulator files; the path chosen, or nothing.
    static std::optional<QString> AskManFile(bool save);
    // Asks for a file and reads it into manip; TRUE when it loaded, a message when it did not (manip
    // then unchanged).
    static bool LoadManFile(UTFn15* manip);
    // Asks for a file and writes manip to it; a message when that fails.
    static void SaveManFile(const UTFn15& manip);
    // Whether the application has hardware object 0.
    static bool HasHardware();
    // A page's push button carrying id, never the default one.
    static QPushButton* Button(QWidget* parent, const char* text, int id);
    // Gives a position read-out its font: its own, 24 pixels high and bold.
    static void SetReadOutFont(QLabel* readOut);

private:
    // Runs the stop dialog in watching mode over a started move, then stops the axis.
    void Watch(int index, UTFn6* axis);

    QWidget* m_page;
    CMotor* m_pMotor = nullptr;
    CDlgMotorStop* m_pStopDlg = nullptr;
};
