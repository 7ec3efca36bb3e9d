/*
 * Builds the menu bars, toolbars and key tables of the program's windows and registers each set
 * under its resource id. Small builders make the menus that windows share and take the entries
 * that differ as arguments; the per-window functions put these together, and the line-scan, 3-D,
 * browse and chart windows start from a copy of scanResource and replace menus by position.
 * RegisterVaxoMenus is the entry point and also registers the icons, while the prompt table is set
 * up during static initialisation. Menus, toolbars, prompts and icons are linked by command id
 * alone.
 */
#include "VaxoMenus.h"

#include "shell/AppCommandRules.h"
#include "shell/C3DView.h"
#include "shell/CBrowseView.h"
#include "shell/CMainFrame.h"
#include "shell/ScanStart.h"
#include "linescan/CLineView.h"
#include "pulseecho/CPulseEchoView.h"
#include "tofd/CTofdView.h"

#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include "platform/StringTable.h"

namespace {

using Items = std::vector<MenuItem>;

// Each text has two parts divided by a line feed: a sentence on what the command does, then a
// short name, with its key in brackets if it has one. The key is only text here, so a changed
// shortcut has to be changed in this table as well as in the menu entry and the window's
// accelerators. One key may stand for different commands: S is Straighten in the TOFD window and
// Auto Spin in the 3-D window.
const StringTableRegistrar g_prompts{
    {ID_FILE_NEW, "Create a new inspection setup\nNew Setup (Ctrl+N)"},
    {ID_FILE_OPEN, "Open an existing scan or setup file\nOpen (Ctrl+O)"},
    {ID_FILE_SAVE, "Save the active document\nSave (Ctrl+S)"},
    {ID_FILE_PRINT, "Print the active document\nPrint (Ctrl+P)"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy (Ctrl+C)"},
    {ID_FILE_IMPORT_SETUP, "Import the inspection setup of a scan file\nImport Setup (Ctrl+I)"},
    {ID_FILE_DIAGNOSTICS, "Show the diagnostics of the acquisition hardware\nDiagnostics"},
    {ID_FILE_REPORT_PAGE_SETUP, "Change the page margins and the report header of printouts\nPage Setup"},
    {ID_SCAN_START, "Start a scan with the active inspection setup\nStart Scan (Ctrl+A)"},
    {ID_SCAN_STOP, "Stop or abort the scan in progress\nStop/Abort (Esc)"},
    {ID_SCAN_PAUSE, "Pause or resume the scan in progress\nPause (P)"},
    {ID_FILE_PARTIAL_SAVE, "Save a picked area of the scan as a new scan file\nPartial Save"},
    {ID_VIEW_ZOOM_AREA, "Zoom to an area picked on the B-scan\nZoom Area (Z)"},
    {ID_ANALYSIS_STRAIGHTEN, "Align every A-scan to a picked reference signal\nStraighten (S)"},
    {ID_ANALYSIS_REMOVE_LATERAL, "Subtract the averaged lateral wave or back wall\nRemove Lateral/Backwall (R)"},
    {ID_ANALYSIS_NORMALIZE, "Scale every A-scan to the averaged reference level\nNormalize Amplitude (N)"},
    {ID_EDIT_COPY_IMAGE, "Copy the scan picture to the Clipboard\nCopy Image"},
    {ID_JOIN_SCANS, "Join a second scan onto the end of the active scan\nJoin Scans (J)"},
    {ID_FLOATING_INFO, "Show the status bar's read-outs in a floating window\nFloating Information"},
    {ID_MDI_TABS, "Show a tab for every open window\nMDI Window Tabs"},
    {ID_VIEW_ASCAN_BAR, "Show or hide the live A-scan\nLive A-scan"},
    {ID_ASCAN_RESET, "Show the whole A-scan again\nReset A-scan (F2)"},
    {ID_ASCAN_ZOOM_IN, "Zoom into the A-scan\nZoom In (F3)"},
    {ID_ASCAN_ZOOM_OUT, "Zoom out of the A-scan\nZoom Out (F4)"},
    {ID_ASCAN_SCROLL_LEFT, "Scroll the A-scan left\nScroll Left (F5)"},
    {ID_ASCAN_SCROLL_RIGHT, "Scroll the A-scan right\nScroll Right (F6)"},
    {ID_ASCAN_DOCK, "Dock the A-scan at the top or the bottom\nDock A-scan (F7)"},
    {ID_ASCAN_CURSORS, "Show or hide the A-scan cursors\nA-scan Cursors (F8)"},
    {ID_ASCAN_TEXT, "Show or hide the A-scan text\nA-scan Text (Ctrl+F8)"},
    {ID_ASCAN_INTERPOLATE, "Draw the A-scan interpolated\nInterpolate A-scan"},
    {ID_APP_ABOUT, "Show the program's name, version and build\nAbout"},
    {ID_HELP_FINDER, "Show the help contents\nHelp Topics"},
    {ID_HELP, "Show the help of the active window\nHelp (F1)"},
    {ID_FILE_BROWSE, "Browse the scan files of a folder as thumbnails\nBrowse (Ctrl+B)"},
    {ID_EXPORT_WORD, "Export the scan as a report page to a word processor file (RTF)\nScan to Word (Ctrl+W)"},
    {ID_PE_SCALE_1TO1_BAR, "Adjust image size to ensure 1:1 scale\n1:1 Scale"},
    {ID_PE_EDIT_COLOURS, "Edit colours and ranges for the Amplitude & Depth palettes\nEdit Colours"},
    {ID_PE_EDIT_REPORT, "Edit report fields\nEdit Report"},
    {ID_PE_EDIT_CHANNEL, "Edit Channel parameters (gates, threshold, skip, etc.)\nEdit Channel"},
    {ID_FILE_PRINT_MULTIPLE, "Print several scan files\nPrint Multiple (Ctrl+M)"},
    {ID_FILE_PRINT_SETUP, "Choose the printer and its options\nPrint Setup"},
    {ID_BATCH_MINMAX, "Find the minimum, maximum and average of several scan files\nBatch Min/Max/Avg"},
    {ID_BATCH_PALETTE, "Give several scan files another colour palette\nBatch Colour Palette"},
    {ID_BATCH_REPORT_TEXT, "Change the report text of several scan files\nBatch Report Text"},
    {ID_BATCH_SCAN_TO_BITMAP, "Save several scan files as bitmaps\nBatch Scan to Bitmap"},
    {ID_TOGGLE_MAXVIEW, "Open scan windows maximised\nMaximize Scan Windows"},
    {ID_OFFICE_XP_MENU, "Not available\nOffice XP Menu Style"},
    {ID_FILE_FORMAT_LIBS, "Search the plug-in folder for file format libraries and list them\nFile Format "
                          "Libraries"},
    {ID_DETECT_CARD, "Look for the acquisition card and configure the program for it\nDetect Card"},
    {ID_DETECT_POD, "Look for the pod and configure the program for it\nDetect Pod"},
    {ID_POWER_SAVE, "Power the acquisition hardware down when the computer idles\nPower Save"},
    {ID_VIEW_ROTATE_LEFT, "Turn the surface to the left\nRotate Left (Left)"},
    {ID_VIEW_ROTATE_RIGHT, "Turn the surface to the right\nRotate Right (Right)"},
    {ID_VIEW_TILT_BACKWARD, "Tilt the surface backward\nTilt Backward (Up)"},
    {ID_VIEW_TILT_FORWARD, "Tilt the surface forward\nTilt Forward (Down)"},
    {ID_VIEW_ZOOM_IN, "Move the surface nearer\nZoom In (+)"},
    {ID_VIEW_ZOOM_OUT, "Move the surface farther away\nZoom Out (-)"},
    {ID_VIEW_PAN_LEFT, "Move the surface to the left\nPan Left (Shift+Left)"},
    {ID_VIEW_PAN_RIGHT, "Move the surface to the right\nPan Right (Shift+Right)"},
    {ID_VIEW_PAN_UP, "Move the surface up\nPan Up (Shift+Up)"},
    {ID_VIEW_PAN_DOWN, "Move the surface down\nPan Down (Shift+Down)"},
    {ID_VIEW_FILLED, "Draw each cell shaded between its corners' heights, or flat\nFilled (F)"},
    {ID_VIEW_AUTO_SPIN, "Keep the surface turning\nAuto Spin (S)"},
    {ID_PE_OVERWRITE, "Replace the readings of a point instead of keeping the thinnest\nOver-write"},
    {ID_PE_GAIN_UP, "Raise the gain of every channel by 1 dB while scanning\nGain Up"},
    {ID_PE_GAIN_DOWN, "Lower the gain of every channel by 1 dB while scanning\nGain Down"},
    {ID_PE_DELETE_POINT, "Erase the readings of the current point\nDelete"},
    {ID_PE_EXPORT_CSV, "Export the scan's depths as a comma-separated table\nScan to Excel(CSV)"},
};

// The work is done in the constructor so that a static object in RegisterVaxoMenus can run it
// exactly once. Each call gives a command an icon name and a standard pixmap of the Qt style. The
// icons belong to the command id, not to a window, so a command that stands in several toolbars
// needs one entry. New, Open, Save, Copy, Print and Print Preview stand in toolbars but get no
// icon here.
struct Icons {
    Icons() {
        registerCommandIcon(ID_SCAN_START, "media-record", QStyle::SP_MediaPlay);
        registerCommandIcon(ID_SCAN_STOP, "media-playback-stop", QStyle::SP_MediaStop);
        registerCommandIcon(ID_SCAN_PAUSE, "media-playback-pause", QStyle::SP_MediaPause);
        registerCommandIcon(ID_FILE_PARTIAL_SAVE, "document-save-as", QStyle::SP_DriveFDIcon);
        registerCommandIcon(ID_PE_OVERWRITE, "edit-redo", QStyle::SP_BrowserReload);
        registerCommandIcon(ID_PE_GAIN_UP, "go-up", QStyle::SP_ArrowUp);
        registerCommandIcon(ID_PE_GAIN_DOWN, "go-down", QStyle::SP_ArrowDown);
        registerCommandIcon(ID_EDIT_COPY_IMAGE, "edit-copy", QStyle::SP_FileLinkIcon);
        registerCommandIcon(ID_FILE_IMPORT_SETUP, "document-import", QStyle::SP_ArrowDown);
        registerCommandIcon(ID_VIEW_ASCAN_BAR, "utilities-system-monitor", QStyle::SP_ComputerIcon);
        registerCommandIcon(ID_JOIN_SCANS, "list-add", QStyle::SP_ArrowRight);
        registerCommandIcon(ID_VIEW_ZOOM_AREA, "zoom-fit-best", QStyle::SP_FileDialogContentsView);
        registerCommandIcon(ID_ANALYSIS_STRAIGHTEN, "format-justify-fill", QStyle::SP_ToolBarHorizontalExtensionButton);
        registerCommandIcon(ID_ANALYSIS_REMOVE_LATERAL, "edit-clear", QStyle::SP_DialogDiscardButton);
        registerCommandIcon(ID_ANALYSIS_CROSSHAIR, "crosshairs", QStyle::SP_DialogApplyButton);
        registerCommandIcon(ID_ANALYSIS_HYPERBOLIC, "draw-bezier-curves", QStyle::SP_ArrowUp);
        registerCommandIcon(ID_ANALYSIS_SAFT, "view-focus", QStyle::SP_DesktopIcon);
        registerCommandIcon(ID_ANALYSIS_NORMALIZE, "view-statistics", QStyle::SP_FileDialogDetailedView);
        // The A-scan, the views and the pulse-echo window have separate zoom commands, so zoom
        // icons are registered for the ID_ASCAN_, ID_VIEW_ and ID_PE_ ids alike.
        registerCommandIcon(ID_ASCAN_ZOOM_IN, "zoom-in", QStyle::SP_ArrowUp);
        registerCommandIcon(ID_ASCAN_ZOOM_OUT, "zoom-out", QStyle::SP_ArrowDown);
        registerCommandIcon(ID_ASCAN_RESET, "zoom-original", QStyle::SP_BrowserReload);
        registerCommandIcon(ID_ASCAN_SCROLL_LEFT, "go-previous", QStyle::SP_ArrowLeft);
        registerCommandIcon(ID_ASCAN_SCROLL_RIGHT, "go-next", QStyle::SP_ArrowRight);
        registerCommandIcon(ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxInformation);
        registerCommandIcon(ID_FILE_BROWSE, "folder-open", QStyle::SP_DirOpenIcon);
        registerCommandIcon(ID_EXPORT_WORD, "x-office-document", QStyle::SP_FileIcon);
        registerCommandIcon(ID_PE_EDIT_COLOURS, "preferences-color", QStyle::SP_DesktopIcon);
        registerCommandIcon(ID_PE_EDIT_REPORT, "document-properties", QStyle::SP_FileDialogInfoView);
        registerCommandIcon(ID_PE_EDIT_CHANNEL, "preferences-system", QStyle::SP_FileDialogDetailedView);
        // This is the toolbar's own 1:1 command; the menu entry and the 1 key send
        // ID_PE_SCALE_1TO1, which has no icon here.
        registerCommandIcon(ID_PE_SCALE_1TO1_BAR, "zoom-original", QStyle::SP_TitleBarNormalButton);
        registerCommandIcon(ID_PE_ZOOM_IN, "zoom-in", QStyle::SP_ArrowUp);
        registerCommandIcon(ID_PE_ZOOM_OUT, "zoom-out", QStyle::SP_ArrowDown);
        registerCommandIcon(ID_FILE_PRINT_MULTIPLE, "document-print", QStyle::SP_FileDialogListView);
        registerCommandIcon(ID_VIEW_ROTATE_LEFT, "object-rotate-left", QStyle::SP_ArrowLeft);
        registerCommandIcon(ID_VIEW_ROTATE_RIGHT, "object-rotate-right", QStyle::SP_ArrowRight);
        registerCommandIcon(ID_VIEW_TILT_BACKWARD, "go-up", QStyle::SP_ArrowUp);
        registerCommandIcon(ID_VIEW_TILT_FORWARD, "go-down", QStyle::SP_ArrowDown);
        registerCommandIcon(ID_VIEW_ZOOM_IN, "zoom-in", QStyle::SP_TitleBarMaxButton);
        registerCommandIcon(ID_VIEW_ZOOM_OUT, "zoom-out", QStyle::SP_TitleBarMinButton);
        registerCommandIcon(ID_VIEW_FILLED, "format-fill-color", QStyle::SP_DialogApplyButton);
        registerCommandIcon(ID_VIEW_AUTO_SPIN, "view-refresh", QStyle::SP_BrowserReload);
        registerCommandIcon(ID_EDIT_ADD_TO_BATCH_PRINT, "list-add", QStyle::SP_FileDialogNewFolder);
        registerCommandIcon(ID_VIEW_OVERLAYS, "insert-text", QStyle::SP_FileDialogInfoView);
        registerCommandIcon(ID_ANALYSIS_ADD_OVERLAY, "draw-text", QStyle::SP_FileDialogNewFolder);
        registerCommandIcon(ID_VIEW_FIT, "zoom-fit-best", QStyle::SP_TitleBarMaxButton);
    }
};

// The File menu: the application's entries around what a document's window adds.
MenuItem fileMenu(Items documentEntries, Items printEntries) {
    // The letter after & is the entry's mnemonic and the text after the tab its shortcut.
    // Mnemonics have to differ within the finished menu, including what the caller inserts: here
    // N, O, I, R, G and X are taken, the document entries add C, S and A, and the print entries P
    // and V.
    Items items{MenuItem(QStringLiteral("&New Setup...\tCtrl+N"), ID_FILE_NEW),
                MenuItem(QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN),
                MenuItem(QStringLiteral("Browse...\tCtrl+B"), ID_FILE_BROWSE)};
    // The document's entries join the group of New, Open and Browse without a separator of their
    // own; an empty list leaves just those three.
    items.insert(items.end(), documentEntries.begin(), documentEntries.end());
    // An entry without text or id is a separator.
    items.push_back(MenuItem());
    items.push_back(MenuItem(QStringLiteral("&Import Setup...\tCtrl+I"), ID_FILE_IMPORT_SETUP));
    items.push_back(MenuItem(QStringLiteral("Diagnostics..."), ID_FILE_DIAGNOSTICS));
    items.push_back(MenuItem());
    // Print and Print Preview land at the head of the group that starts after the separator. With
    // an empty list Print Multiple leads it, so no double separator can arise.
    items.insert(items.end(), printEntries.begin(), printEntries.end());
    items.push_back(MenuItem(QStringLiteral("Print Multiple...\tCtrl+M"), ID_FILE_PRINT_MULTIPLE));
    items.push_back(MenuItem(QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP));
    items.push_back(MenuItem(QStringLiteral("Pa&ge Setup..."), ID_FILE_REPORT_PAGE_SETUP));
    // A submenu has 0 for its command, since choosing it only opens its children.
    items.push_back(MenuItem(QStringLiteral("Batch Process"), 0,
                             {MenuItem(QStringLiteral("Min/Max/Avg..."), ID_BATCH_MINMAX),
                              MenuItem(QStringLiteral("Colour Palette..."), ID_BATCH_PALETTE),
                              MenuItem(QStringLiteral("Report Text..."), ID_BATCH_REPORT_TEXT),
                              MenuItem(QStringLiteral("Scan to Bitmap..."), ID_BATCH_SCAN_TO_BITMAP)}));
    items.push_back(MenuItem());
    items.push_back(MenuItem(QStringLiteral("Recent File"), ID_FILE_MRU_FILE1));
    items.push_back(MenuItem());
    items.push_back(MenuItem(QStringLiteral("E&xit"), ID_APP_EXIT));
    return MenuItem(QStringLiteral("&File"), 0, std::move(items));
}

Items documentFileEntries() {
    // A new list is returned on each call, so the TOFD, pulse-echo and line-scan windows can
    // append their own entries without changing those of other windows.
    return {MenuItem(QStringLiteral("&Close"), ID_FILE_CLOSE),
            MenuItem(QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE),
            MenuItem(QStringLiteral("Save &As..."), ID_FILE_SAVE_AS)};
}

MenuItem editMenu(Items entries) {
    // The separator goes in only after window entries, so the main window's menu does not open
    // with one. A caller's list must therefore not end with a separator: Copy alone gives Copy,
    // separator, Configure File Format Libraries.
    if (!entries.empty())
        entries.push_back(MenuItem());
    entries.push_back(MenuItem(QStringLiteral("Configure File Format Libraries..."), ID_FILE_FORMAT_LIBS));
    entries.push_back(MenuItem(QStringLiteral("Detect Hardware"), 0,
                               {MenuItem(QStringLiteral("Detect Card..."), ID_DETECT_CARD),
                                MenuItem(QStringLiteral("Detect Pod..."), ID_DETECT_POD)}));
    entries.push_back(MenuItem(QStringLiteral("Power Save"), ID_POWER_SAVE));
    entries.push_back(MenuItem());
    entries.push_back(MenuItem(QStringLiteral("Preferences"), 0,
                               {MenuItem(QStringLiteral("Maximize Scan Windows"), ID_TOGGLE_MAXVIEW),
                                MenuItem(QStringLiteral("Office XP Menu Style"), ID_OFFICE_XP_MENU),
                                MenuItem(QStringLiteral("Floating Information"), ID_FLOATING_INFO),
                                MenuItem(QStringLiteral("MDI Window Tabs"), ID_MDI_TABS)}));
    return MenuItem(QStringLiteral("&Edit"), 0, std::move(entries));
}

MenuItem viewMenu(Items entries) {
    // Unlike editMenu this adds no separator, so a caller with entries of its own has to end them
    // with an empty MenuItem. An empty list gives Toolbar, Status Bar and Live A-scan alone.
    entries.push_back(MenuItem(QStringLiteral("&Toolbar"), ID_VIEW_TOOLBAR));
    entries.push_back(MenuItem(QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR));
    entries.push_back(MenuItem(QStringLiteral("Live A-scan"), ID_VIEW_ASCAN_BAR));
    return MenuItem(QStringLiteral("&View"), 0, std::move(entries));
}

// Scan: keys that act only inside a scan view stay off the main window's menu, where they would
// take letters from the settings pages' edits.
// In the TOFD window Esc is the view's own key, which stops a running scan.
MenuItem scanMenu(bool scanView, bool escStops = true) {
    // The flags give three forms: scanView false names no key for Stop and Pause, true names Esc
    // and P, and true with escStops false names P only. escStops has no effect while scanView is
    // false. Start shows Ctrl+A in each form.
    return MenuItem(
        QStringLiteral("&Scan"), 0,
        {MenuItem(QStringLiteral("St&art\tCtrl+A"), ID_SCAN_START),
         MenuItem(scanView && escStops ? QStringLiteral("&Stop/Abort\tEsc") : QStringLiteral("&Stop/Abort"),
                  ID_SCAN_STOP),
         MenuItem(scanView ? QStringLiteral("&Pause\tP") : QStringLiteral("&Pause"), ID_SCAN_PAUSE)});
}

MenuItem ascanMenu() {
    // These entries use function keys rather than letters, so the same menu can serve the settings
    // window, whose pages have edit fields, as well as the scan windows. Interpolate has no key.
    return MenuItem(QStringLiteral("A-&scan"), 0,
                    {MenuItem(QStringLiteral("Reset\tF2"), ID_ASCAN_RESET),
                     MenuItem(QStringLiteral("Zoom In\tF3"), ID_ASCAN_ZOOM_IN),
                     MenuItem(QStringLiteral("Zoom Out\tF4"), ID_ASCAN_ZOOM_OUT),
                     MenuItem(QStringLiteral("Scroll Left\tF5"), ID_ASCAN_SCROLL_LEFT),
                     MenuItem(QStringLiteral("Scroll Right\tF6"), ID_ASCAN_SCROLL_RIGHT),
                     MenuItem(QStringLiteral("Dock\tF7"), ID_ASCAN_DOCK),
                     MenuItem(QStringLiteral("Cursors\tF8"), ID_ASCAN_CURSORS),
                     MenuItem(QStringLiteral("Text\tCtrl+F8"), ID_ASCAN_TEXT),
                     MenuItem(QStringLiteral("Interpolate"), ID_ASCAN_INTERPOLATE)});
}

MenuItem helpMenu() {
    return MenuItem(QStringLiteral("&Help"), 0,
                    {MenuItem(QStringLiteral("&Help Topics"), ID_HELP_FINDER), MenuItem(),
                     MenuItem(QStringLiteral("&About..."), ID_APP_ABOUT)});
}

MenuItem windowMenu() {
    return MenuItem(QStringLiteral("&Window"), 0,
                    {MenuItem(QStringLiteral("&Cascade"), ID_WINDOW_CASCADE),
                     MenuItem(QStringLiteral("&Tile"), ID_WINDOW_TILE_HORZ)});
}

MenuResource mainResource() {
    MenuResource r;
    // The main window has no document entries to add, so the shared builders get empty lists and
    // show the application's entries alone. scanMenu gets false because this is no scan view.
    r.menu = {fileMenu({}, {}), editMenu({}), viewMenu({}), scanMenu(false),
              ascanMenu(),      windowMenu(), helpMenu()};
    // A 0 in a toolbar list is a gap between groups, as the empty MenuItem is in a menu.
    r.toolbar = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_BROWSE, 0, ID_SCAN_START, 0, ID_VIEW_ASCAN_BAR,
                 0,           ID_APP_ABOUT};
    return r;
}

MenuResource settingsResource() {
    MenuResource r;
    // The settings window has a document, so it gains Close, Save, Save As, the print entries and
    // Copy. The Scan menu stays in its form without Esc and P, because a bare P has to reach the
    // edit fields.
    r.menu = {
        fileMenu(documentFileEntries(), {MenuItem(QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT),
                                         MenuItem(QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW)}),
        editMenu({MenuItem(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY)}),
        viewMenu({}),
        scanMenu(false),
        ascanMenu(),
        windowMenu(),
        helpMenu()};
    r.toolbar = {ID_FILE_NEW,           ID_FILE_OPEN,
                 ID_FILE_SAVE,          0,
                 ID_EDIT_COPY,          ID_FILE_PRINT,
                 ID_FILE_PRINT_PREVIEW, 0,
                 ID_SCAN_START,         0,
                 ID_VIEW_ASCAN_BAR};
    return r;
}

MenuResource tofdResource() {
    // The document entries go into a local list first, since the TOFD window adds Partial Save and
    // an Export submenu behind Save As before fileMenu frames the result.
    Items file = documentFileEntries();
    file.push_back(MenuItem(QStringLiteral("Partial Save"), ID_FILE_PARTIAL_SAVE));
    file.push_back(MenuItem(QStringLiteral("Export"), 0,
                            {MenuItem(QStringLiteral("Scan to Excel(CSV)"), ID_EXPORT_SCAN_CSV),
                             MenuItem(QStringLiteral("A-scan to Excel(CSV)"), ID_EXPORT_ASCAN_CSV),
                             MenuItem(QStringLiteral("Scan to Word\tCtrl+W"), ID_EXPORT_WORD)}));
    MenuResource r;
    // The View list ends with an empty MenuItem, as viewMenu leaves the last separator to its
    // caller. scanMenu gets false for escStops because Esc goes to ID_KEY_ESCAPE in the key table
    // below. Zoom In and Zoom Out show no key in their text although that table gives them + and
    // -. The file list is moved from here and must not be read afterwards.
    r.menu = {
        fileMenu(std::move(file), {MenuItem(QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT),
                                   MenuItem(QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW)}),
        editMenu({MenuItem(QStringLiteral("Copy &Image"), ID_EDIT_COPY_IMAGE),
                  MenuItem(QStringLiteral("Copy &Data"), ID_EDIT_COPY_DATA)}),
        viewMenu({MenuItem(QStringLiteral("&Zoom Area\tZ"), ID_VIEW_ZOOM_AREA),
                  MenuItem(QStringLiteral("Zoom &In"), ID_VIEW_ZOOM_IN),
                  MenuItem(QStringLiteral("Zoom O&ut"), ID_VIEW_ZOOM_OUT),
                  MenuItem(QStringLiteral("&Fit to Window"), ID_VIEW_FIT),
                  MenuItem(QStringLiteral("&1:1 Scale"), ID_VIEW_ONE_TO_ONE), MenuItem(),
                  MenuItem(QStringLiteral("Axis Units (&Horz)"), ID_VIEW_HORZ_UNITS),
                  MenuItem(QStringLiteral("Axis Units (&Vert)"), ID_VIEW_VERT_UNITS), MenuItem(),
                  MenuItem(QStringLiteral("A-scan Horz Slice"), ID_VIEW_HORZ_SLICE),
                  MenuItem(QStringLiteral("A-scan Vert Slice"), ID_VIEW_VERT_SLICE),
                  MenuItem(QStringLiteral("Echodynamic (Horz)"), ID_VIEW_HORZ_ECHO),
                  MenuItem(QStringLiteral("Echodynamic (Vert)"), ID_VIEW_VERT_ECHO),
                  MenuItem(QStringLiteral("Filled Echodynamics"), ID_VIEW_FILLED_ECHO),
                  MenuItem(QStringLiteral("&Colour Scale"), ID_VIEW_COLOUR_SCALE),
                  MenuItem(QStringLiteral("Interpolate RF"), ID_VIEW_INTERPOLATE),
                  MenuItem(QStringLiteral("Text/Line &Overlays\tO"), ID_VIEW_OVERLAYS), MenuItem()}),
        scanMenu(true, false),
        MenuItem(QStringLiteral("&Analysis"), 0,
                 {MenuItem(QStringLiteral("&Straighten (Auto)\tS"), ID_ANALYSIS_STRAIGHTEN),
                  MenuItem(QStringLiteral("&Remove Lateral/Backwall\tR"), ID_ANALYSIS_REMOVE_LATERAL),
                  MenuItem(QStringLiteral("&Normalize Amplitude\tN"), ID_ANALYSIS_NORMALIZE), MenuItem(),
                  MenuItem(QStringLiteral("Normal &Cursor\tC"), ID_ANALYSIS_CROSSHAIR),
                  MenuItem(QStringLiteral("Hyper&bolic Cursors...\tB"), ID_ANALYSIS_HYPERBOLIC), MenuItem(),
                  MenuItem(QStringLiteral("&Linearize\tL"), ID_ANALYSIS_LINEARIZE),
                  MenuItem(QStringLiteral("Straighten (&Manual)\tM"), ID_ANALYSIS_MANUAL_STRAIGHTEN),
                  MenuItem(QStringLiteral("Reverse Scan"), ID_ANALYSIS_REVERSE),
                  MenuItem(QStringLiteral("SAFT..."), ID_ANALYSIS_SAFT), MenuItem(),
                  MenuItem(QStringLiteral("&Join Scans\tJ"), ID_JOIN_SCANS),
                  MenuItem(QStringLiteral("Spli&t Scan..."), ID_ANALYSIS_SPLIT_SCAN), MenuItem(),
                  MenuItem(QStringLiteral("&Add Text/Line Overlays...\tA"), ID_ANALYSIS_ADD_OVERLAY), MenuItem(),
                  MenuItem(QStringLiteral("&Delta Shifts"), ID_ANALYSIS_DELTA_SHIFT),
                  MenuItem(QStringLiteral("&Groove..."), ID_ANALYSIS_GROOVE),
                  MenuItem(QStringLiteral("&Frequency Spectrum (FFT)\tF"), ID_ANALYSIS_SPECTRUM)}),
        ascanMenu(),
        windowMenu(),
        helpMenu()};
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter), so both are
    // listed to send the same command. Enter and Esc send plain key commands, which leaves their
    // meaning to the handler. The 3 key sends ID_PE_3D_SURFACE, which is in no menu or toolbar of
    // this resource. Letters such as Z, S and R are named only in the menu texts.
    r.accelerators = {{QKeySequence(Qt::Key_Return), ID_KEY_ENTER},
                      {QKeySequence(Qt::Key_Enter), ID_KEY_ENTER},
                      {QKeySequence(Qt::Key_Escape), ID_KEY_ESCAPE},
                      {QKeySequence(Qt::Key_Plus), ID_VIEW_ZOOM_IN},
                      {QKeySequence(Qt::Key_Minus), ID_VIEW_ZOOM_OUT},
                      {QKeySequence(Qt::CTRL | Qt::Key_W), ID_EXPORT_WORD},
                      {QKeySequence(Qt::Key_3), ID_PE_3D_SURFACE}};
    // The toolbar has Stop and Pause but no Start; that is reached through the Scan menu. The
    // analysis buttons carry the ids of their menu entries, so button and entry send the same
    // command.
    r.toolbar = {ID_FILE_NEW,
                 ID_FILE_OPEN,
                 ID_FILE_SAVE,
                 ID_FILE_PARTIAL_SAVE,
                 0,
                 ID_EDIT_COPY_IMAGE,
                 0,
                 ID_SCAN_STOP,
                 ID_SCAN_PAUSE,
                 0,
                 ID_VIEW_ZOOM_AREA,
                 ID_VIEW_ZOOM_IN,
                 ID_VIEW_ZOOM_OUT,
                 ID_VIEW_FIT,
                 ID_ANALYSIS_STRAIGHTEN,
                 ID_ANALYSIS_REMOVE_LATERAL,
                 ID_ANALYSIS_NORMALIZE,
                 0,
                 ID_ANALYSIS_CROSSHAIR,
                 ID_ANALYSIS_HYPERBOLIC,
                 ID_ANALYSIS_SAFT,
                 0,
                 ID_JOIN_SCANS,
                 0,
                 ID_VIEW_OVERLAYS,
                 ID_ANALYSIS_ADD_OVERLAY};
    return r;
}

// The TOFD view's pop-up menu over an overlay.
MenuResource overlayPopupResource() {
    // A pop-up is stored like a menu bar with one top-level menu, so its entries are the children
    // of the first item and not top-level items. It has neither a toolbar nor keys.
    MenuResource r;
    r.menu = {MenuItem(QStringLiteral("Overlay"), 0,
                       {MenuItem(QStringLiteral("&Move"), ID_OVERLAY_MOVE),
                        MenuItem(QStringLiteral("&Delete"), ID_OVERLAY_DELETE),
                        MenuItem(QStringLiteral("&Properties..."), ID_OVERLAY_PROPERTIES)})};
    return r;
}

// The pulse-echo window: its scan control and the document's commands.
MenuResource pulseEchoResource() {
    Items file = documentFileEntries();
    // Esc is the view's own key: it cancels a pick, and stops a running scan.
    MenuItem scan = scanMenu(true, false);
    // The scan menu is built by the shared function and then extended through its children, so
    // Start, Stop and Pause stay the first three entries and the pulse-echo commands follow behind
    // a separator.
    scan.children.push_back(MenuItem());
    // Space, Ctrl+Up, Ctrl+Down and Del are named in the menu text only; the key table below does
    // not list them.
    scan.children.push_back(MenuItem(QStringLiteral("&Over-write\tSpace"), ID_PE_OVERWRITE));
    scan.children.push_back(MenuItem(QStringLiteral("Gain Up\tCtrl+Up"), ID_PE_GAIN_UP));
    scan.children.push_back(MenuItem(QStringLiteral("Gain Down\tCtrl+Down"), ID_PE_GAIN_DOWN));
    scan.children.push_back(MenuItem(QStringLiteral("Delete\tDel"), ID_PE_DELETE_POINT));
    MenuResource r;
    file.push_back(MenuItem(QStringLiteral("Export"), 0,
                            {MenuItem(QStringLiteral("Scan to Word\tCtrl+W"), ID_EXPORT_WORD),
                             MenuItem(QStringLiteral("Scan to Excel(CSV)"), ID_PE_EXPORT_CSV)}));
    // The View list is divided into colours, scan panes, scales with the A-scan, and zoom, and
    // closes with the separator that viewMenu leaves to its callers. The Edit list ends without
    // one since editMenu adds it. scan and file are moved in, so all additions to them have to
    // come before this statement.
    r.menu = {fileMenu(std::move(file), {MenuItem(QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT),
                                         MenuItem(QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW)}),
              editMenu({MenuItem(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY),
                        MenuItem(QStringLiteral("Copy &Image"), ID_EDIT_COPY_IMAGE), MenuItem(),
                        MenuItem(QStringLiteral("Inspection Setup...\tI"), ID_PE_INSPECTION_SETUP),
                        MenuItem(QStringLiteral("Add/Edit Markers\tM"), ID_PE_MARKERS)}),
              viewMenu({MenuItem(QStringLiteral("Depth Colours"), ID_PE_DEPTH_COLOURS),
                        MenuItem(QStringLiteral("Amplitude Colours"), ID_PE_AMP_COLOURS), MenuItem(),
                        MenuItem(QStringLiteral("Horizontal (B-scan)\tH"), ID_PE_VIEW_BSCAN),
                        MenuItem(QStringLiteral("Vertical (D-scan)\tV"), ID_PE_VIEW_DSCAN),
                        MenuItem(QStringLiteral("Slice"), ID_PE_PANE_SLICE),
                        MenuItem(QStringLiteral("Filled (Corrosion)"), ID_PE_PANE_FILLED),
                        MenuItem(QStringLiteral("Composite"), ID_PE_PANE_COMPOSITE),
                        MenuItem(QStringLiteral("Max Amplitude Slice(s)"), ID_PE_MAX_AMP_SLICE), MenuItem(),
                        MenuItem(QStringLiteral("Depth Colour Scale"), ID_PE_DEPTH_SCALE),
                        MenuItem(QStringLiteral("Amplitude Colour Scale"), ID_PE_AMP_SCALE),
                        MenuItem(QStringLiteral("1:1 Scale\t1"), ID_PE_SCALE_1TO1),
                        MenuItem(QStringLiteral("A-scan\tShift+A"), ID_PE_VIEW_ASCAN), MenuItem(),
                        MenuItem(QStringLiteral("Zoom In\t+"), ID_PE_ZOOM_IN),
                        MenuItem(QStringLiteral("Zoom Out\t-"), ID_PE_ZOOM_OUT),
                        MenuItem(QStringLiteral("Fit to Window\tW"), ID_PE_FIT_TO_WINDOW),
                        MenuItem(QStringLiteral("Zoom Area\tZ"), ID_PE_ZOOM_AREA), MenuItem()}),
              std::move(scan),
              MenuItem(QStringLiteral("&Analysis"), 0,
                       {MenuItem(QStringLiteral("Cursors\tC"), ID_PE_CURSORS),
                        MenuItem(QStringLiteral("Highlight"), ID_PE_HIGHLIGHT),
                        MenuItem(QStringLiteral("Indication List"), ID_PE_INDICATION_LIST),
                        MenuItem(QStringLiteral("Delete All A-scans"), ID_PE_DELETE_ASCANS),
                        MenuItem(QStringLiteral("Adjust..."), ID_PE_ADJUST_THICKNESS),
                        MenuItem(QStringLiteral("3-D Surface Plot\t3"), ID_PE_3D_SURFACE)}),
              ascanMenu(),
              windowMenu()};
    // Zoom In has two keys because on many keyboards + is the shifted = key, and with Key_Equal it
    // works without Shift. The single letters match the menu texts, so a new letter has to be set
    // in both places, as with W here and after the tab of Fit to Window. Return, keypad Enter and
    // Esc send pulse-echo ids, not those of the TOFD window.
    r.accelerators = {{QKeySequence(Qt::Key_Plus), ID_PE_ZOOM_IN},
                      {QKeySequence(Qt::Key_Equal), ID_PE_ZOOM_IN},
                      {QKeySequence(Qt::Key_Minus), ID_PE_ZOOM_OUT},
                      {QKeySequence(Qt::Key_W), ID_PE_FIT_TO_WINDOW},
                      {QKeySequence(Qt::Key_H), ID_PE_VIEW_BSCAN},
                      {QKeySequence(Qt::Key_V), ID_PE_VIEW_DSCAN},
                      {QKeySequence(Qt::Key_1), ID_PE_SCALE_1TO1},
                      {QKeySequence(Qt::SHIFT | Qt::Key_A), ID_PE_VIEW_ASCAN},
                      {QKeySequence(Qt::Key_I), ID_PE_INSPECTION_SETUP},
                      {QKeySequence(Qt::Key_3), ID_PE_3D_SURFACE},
                      {QKeySequence(Qt::Key_C), ID_PE_CURSORS},
                      {QKeySequence(Qt::Key_Z), ID_PE_ZOOM_AREA},
                      {QKeySequence(Qt::Key_M), ID_PE_MARKERS},
                      {QKeySequence(Qt::Key_Return), ID_PE_KEY_ENTER},
                      {QKeySequence(Qt::Key_Enter), ID_PE_KEY_ENTER},
                      {QKeySequence(Qt::Key_Escape), ID_PE_KEY_ESCAPE}};
    // Edit Colours, Edit Report and Edit Channel are offered only by these buttons, not by a menu
    // of this resource. 1:1 Scale uses its toolbar id, a different command from the entry in View,
    // so both ids need handling.
    r.toolbar = {ID_FILE_NEW,   ID_FILE_OPEN,   ID_FILE_SAVE,    0, ID_EDIT_COPY, ID_EDIT_COPY_IMAGE, 0,
                 ID_SCAN_STOP,  ID_SCAN_PAUSE,  ID_PE_OVERWRITE, ID_PE_GAIN_UP, ID_PE_GAIN_DOWN, 0,
                 ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EXPORT_WORD,
                 0, ID_PE_EDIT_COLOURS, ID_PE_EDIT_REPORT, ID_PE_EDIT_CHANNEL, ID_PE_SCALE_1TO1_BAR, ID_PE_ZOOM_IN,
                 ID_PE_ZOOM_OUT};
    return r;
}

// The line-scan and 3-D windows: the document's and the application's commands.
MenuResource scanResource() {
    MenuResource r;
    // The line-scan, 3-D, browse and chart windows take a copy of this and change it by index, so
    // the order is fixed: 0 File, 1 Edit, 2 View, 3 Scan, 4 A-scan, 5 Window, 6 Help. A menu
    // inserted or moved here would make them replace the wrong one. This resource is not
    // registered under an id itself.
    r.menu = {fileMenu(documentFileEntries(), {}),
              editMenu({MenuItem(QStringLiteral("Copy &Image"), ID_EDIT_COPY_IMAGE)}),
              viewMenu({}),
              scanMenu(true),
              ascanMenu(),
              windowMenu(),
              helpMenu()};
    r.toolbar = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_COPY_IMAGE};
    return r;
}

// The 3-D window: the line-scan window's menu with the view's turns, zoom, pans and spin.
MenuResource threeDResource() {
    MenuResource r = scanResource();
    // Index 2 is the View menu. Arrow keys alone turn and tilt the surface and with Shift they pan
    // it; the last separator sets these entries off from Toolbar, Status Bar and Live A-scan.
    r.menu[2] = viewMenu({MenuItem(QStringLiteral("Rotate &Left\tLeft"), ID_VIEW_ROTATE_LEFT),
                          MenuItem(QStringLiteral("Rotate &Right\tRight"), ID_VIEW_ROTATE_RIGHT),
                          MenuItem(QStringLiteral("Tilt &Backward\tUp"), ID_VIEW_TILT_BACKWARD),
                          MenuItem(QStringLiteral("Tilt &Forward\tDown"), ID_VIEW_TILT_FORWARD), MenuItem(),
                          MenuItem(QStringLiteral("Zoom &In\t+"), ID_VIEW_ZOOM_IN),
                          MenuItem(QStringLiteral("Zoom &Out\t-"), ID_VIEW_ZOOM_OUT), MenuItem(),
                          MenuItem(QStringLiteral("Pan Left\tShift+Left"), ID_VIEW_PAN_LEFT),
                          MenuItem(QStringLiteral("Pan Right\tShift+Right"), ID_VIEW_PAN_RIGHT),
                          MenuItem(QStringLiteral("Pan Up\tShift+Up"), ID_VIEW_PAN_UP),
                          MenuItem(QStringLiteral("Pan Down\tShift+Down"), ID_VIEW_PAN_DOWN), MenuItem(),
                          MenuItem(QStringLiteral("Fille&d\tF"), ID_VIEW_FILLED),
                          MenuItem(QStringLiteral("Auto &Spin\tS"), ID_VIEW_AUTO_SPIN), MenuItem()});
    // The leading 0 parts the new buttons from Copy Image, the last of the inherited ones. The pan
    // commands have no buttons and are reached by menu and key.
    r.toolbar.insert(r.toolbar.end(), {0, ID_VIEW_ROTATE_LEFT, ID_VIEW_ROTATE_RIGHT, ID_VIEW_TILT_BACKWARD,
                                       ID_VIEW_TILT_FORWARD, ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, 0,
                                       ID_VIEW_FILLED, ID_VIEW_AUTO_SPIN});
    return r;
}

// The browse window: the thumbnail sizes, the log and the batch-print list.
MenuResource browseResource() {
    MenuResource r = scanResource();
    r.menu[1] = editMenu({MenuItem(QStringLiteral("Add to &Batch Print"), ID_EDIT_ADD_TO_BATCH_PRINT)});
    // View begins with the thumbnail sizes and the log. File, Scan and the menus after it stay as
    // scanResource made them, so Scan still names Esc and P.
    r.menu[2] = viewMenu({MenuItem(QStringLiteral("&Small Thumbnails"), ID_VIEW_SMALL_THUMBNAILS),
                          MenuItem(QStringLiteral("&Medium Thumbnails"), ID_VIEW_MEDIUM_THUMBNAILS),
                          MenuItem(QStringLiteral("&Large Thumbnails"), ID_VIEW_LARGE_THUMBNAILS), MenuItem(),
                          MenuItem(QStringLiteral("View &Log"), ID_VIEW_VIEW_LOG), MenuItem()});
    // The toolbar is assigned as a whole, since the inherited one has Save and Copy Image, which
    // this window leaves out. Print Multiple has the id of the entry that fileMenu puts into each
    // File menu.
    r.toolbar = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_BROWSE, 0, ID_EDIT_ADD_TO_BATCH_PRINT, ID_FILE_PRINT_MULTIPLE};
    return r;
}

// The chart window: printing the chart.
MenuResource chartResource() {
    MenuResource r = scanResource();
    // File is rebuilt because print entries are given to fileMenu as an argument and the inherited
    // menu was made with an empty print list. The document entries have to be passed again for the
    // same reason.
    r.menu[0] = fileMenu(documentFileEntries(), {MenuItem(QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT),
                                                 MenuItem(QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW)});
    r.menu[1] = editMenu({MenuItem(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY)});
    // Save is left out of these buttons but stays in the File menu with Ctrl+S. The inherited list
    // is dropped because Copy replaces Copy Image in this window.
    r.toolbar = {ID_FILE_NEW, ID_FILE_OPEN, 0, ID_EDIT_COPY, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
    return r;
}

// The line-scan window: the strip's zoom commands and keys.
MenuResource lineResource() {
    MenuResource r = scanResource();
    // The export commands are put behind Save As as direct entries rather than in a submenu. No
    // print entries follow, so Print Multiple heads the print group.
    Items file = documentFileEntries();
    file.push_back(MenuItem(QStringLiteral("Export to Word\tCtrl+W"), ID_LINE_EXPORT_WORD));
    file.push_back(MenuItem(QStringLiteral("Export All Chans to CSV..."), ID_LINE_EXPORT_CSV));
    // The replacements by index rely on the order of scanResource and have to stay ahead of the
    // insertion of Analysis, which shifts every menu from 3 on.
    r.menu[0] = fileMenu(std::move(file), {});
    r.menu[2] = viewMenu({MenuItem(QStringLiteral("Zoom In\t+"), ID_VIEW_ZOOM_IN),
                          MenuItem(QStringLiteral("Zoom Out\t-"), ID_VIEW_ZOOM_OUT),
                          MenuItem(QStringLiteral("&Fit to Window\tW"), ID_VIEW_FIT),
                          MenuItem(QStringLiteral("&1:1 Scale\t1"), ID_VIEW_ONE_TO_ONE),
                          MenuItem(QStringLiteral("A-scan\tShift+A"), ID_LINE_VIEW_ASCAN), MenuItem()});
    r.menu[1] = editMenu({MenuItem(QStringLiteral("Copy &Image"), ID_EDIT_COPY_IMAGE),
                          MenuItem(QStringLiteral("Con&trast/Brightness...\tT"), ID_LINE_CONTRAST),
                          MenuItem(QStringLiteral("&Inspection Setup...\tI"), ID_LINE_INSPECTION_SETUP)});
    // Scan is written out in full because it gains Over-write. It is set at index 3 and ends up at
    // 4 once Analysis is inserted: the bar then reads File, Edit, View, Analysis, Scan, A-scan,
    // Window, Help.
    r.menu[3] = MenuItem(QStringLiteral("&Scan"), 0,
                         {MenuItem(QStringLiteral("St&art\tCtrl+A"), ID_SCAN_START),
                          MenuItem(QStringLiteral("&Stop/Abort\tEsc"), ID_SCAN_STOP),
                          MenuItem(QStringLiteral("&Pause\tP"), ID_SCAN_PAUSE),
                          MenuItem(QStringLiteral("&Over-write\tSpace"), ID_SCAN_OVERWRITE)});
    // The Analysis entries of the channels with waveforms are added by the view as the menu opens.
    r.menu.insert(r.menu.begin() + 3,
                  MenuItem(QStringLiteral("&Analysis"), 0, {MenuItem(QStringLiteral("&Cursors\tC"), ID_LINE_CURSORS)}));
    // Ctrl+W goes to ID_LINE_EXPORT_WORD here and to ID_EXPORT_WORD in the TOFD window, so the
    // same key reaches a different command. Each window having its own table is what lets W, C and
    // Esc differ in this way. Space and P are named only in the menu texts.
    r.accelerators = {{QKeySequence(Qt::CTRL | Qt::Key_W), ID_LINE_EXPORT_WORD},
                      {QKeySequence(Qt::Key_I), ID_LINE_INSPECTION_SETUP},
                      {QKeySequence(Qt::Key_T), ID_LINE_CONTRAST},
                      {QKeySequence(Qt::SHIFT | Qt::Key_A), ID_LINE_VIEW_ASCAN},
                      {QKeySequence(Qt::Key_Escape), ID_LINE_KEY_ESCAPE},
                      {QKeySequence(Qt::Key_Return), ID_LINE_KEY_ENTER},
                      {QKeySequence(Qt::Key_Enter), ID_LINE_KEY_ENTER},
                      {QKeySequence(Qt::Key_C), ID_LINE_CURSORS},
                      {QKeySequence(Qt::Key_Equal), ID_VIEW_ZOOM_IN},
                      {QKeySequence(Qt::Key_Minus), ID_VIEW_ZOOM_OUT},
                      {QKeySequence(Qt::Key_W), ID_VIEW_FIT},
                      {QKeySequence(Qt::Key_1), ID_VIEW_ONE_TO_ONE}};
    // Added behind Copy Image, with a leading 0 for the gap. There is no button for Start,
    // Over-write or Cursors.
    r.toolbar.insert(r.toolbar.end(),
                     {0, ID_SCAN_STOP, ID_SCAN_PAUSE, 0, ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_FIT});
    return r;
}

// F1 asks for the help of the active window in every window.
MenuResource withHelpKey(MenuResource r) {
    // The resource comes in by value, so the key is added to the copy that is then registered. The
    // main, settings, 3-D, browse and chart windows have no key table of their own, so F1 is their
    // only entry; the others get it behind their own keys.
    r.accelerators.push_back({QKeySequence(Qt::Key_F1), ID_HELP});
    return r;
}

} // namespace

void RegisterVaxoMenus() {
    // A static local is constructed on the first call only, so the icons are registered once
    // however often this runs. The menu resources below are built and registered anew by each
    // call.
    static const Icons icons;
    // The F1 key is added here rather than in the builders, so a new window has to be wrapped in
    // withHelpKey at this place to get it.
    registerMenuResource(IDR_MAINFRAME, withHelpKey(mainResource()));
    registerMenuResource(IDR_SETTINGS, withHelpKey(settingsResource()));
    registerMenuResource(IDR_TOFD, withHelpKey(tofdResource()));
    registerMenuResource(IDR_PULSE_ECHO, withHelpKey(pulseEchoResource()));
    registerMenuResource(IDR_LINE, withHelpKey(lineResource()));
    registerMenuResource(IDR_3D, withHelpKey(threeDResource()));
    registerMenuResource(IDR_BROWSE, withHelpKey(browseResource()));
    registerMenuResource(IDR_CHART, withHelpKey(chartResource()));
    // The pop-up is no window and has no keys of its own, so it is registered without F1.
    registerMenuResource(IDR_OVERLAY_POPUP, overlayPopupResource());
}
