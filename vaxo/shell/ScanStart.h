#pragma once
// Scan > Start: turns the settings being edited in the active settings view into a new, empty scan
// document of the template its technique selects, handed over through a temporary scan file; the
// new document's view starts the acquisition in its initial update. The capture request and the
// partner's open-and-scan command start scans the same way.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class CCfgMainFrame;
class Document;
class DocTemplate;
class View;

// Scan > Start.
constexpr UINT ID_SCAN_START = 40001;
// Scan > Stop/Abort, also posted to a scanning view whose close was refused.
constexpr UINT ID_SCAN_STOP = 40010;
// Scan > Pause.
constexpr UINT ID_SCAN_PAUSE = 40020;
// Shown when the new scan document or its frame could not be made.
constexpr UINT IDS_CANNOT_OPEN_SCAN_VIEW = 61466;

class ScanStart {
public:
    // What a scan start works on; the application fills it in.
    struct Context {
        CCfgMainFrame* frame = nullptr; // the main window, may be null
        Document* activeDoc = nullptr;
        View* activeView = nullptr;
        BOOL tubeGrid = FALSE;
        // The template that opens path (the document manager's choice); null when none does.
        std::function<DocTemplate*(const QString& path)> findTemplate;
    };

    enum Result {
        Refused,    // a scan runs: the operator has been told
        NotStarted, // no settings view active, or its page refused its input: nothing shown here
        Failed,     // "Cannot open scanning view" shown
        Started
    };

    static Result Run(const Context& context);
    // The context of the running program: its main frame, active document and view, tube-grid
    // mode and document manager.
    static Context ApplicationContext();
    // Whether Scan > Start is enabled: a main window that is not scanning, an active document and
    // hardware object 0.
    static BOOL CanStart();

    // TRUE while doc's frame is being made by a scan start: its view starts the acquisition in the
    // initial update then, and an empty document opened any other way is only shown.
    static BOOL IsStarting(const Document* doc);

    // The active page of view's settings sheet, applied; FALSE when view holds no sheet or the
    // page refuses its input.
    static BOOL ApplySettingsView(View* view);
    // Whether view is a settings view (it holds the settings sheet).
    static BOOL IsSettingsView(const View* view);

private:
    // Writes doc's settings to a new scan file in a private folder, opens it as a new document
    // and gives it a frame; the folder is removed before this returns.
    static BOOL OpenScanDocument(const Context& context, Document* settings);
    static BOOL MakeScanDocument(const Context& context, const QString& path);
};
