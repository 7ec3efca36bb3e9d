#pragma once
// Commands by numeric id: a CmdTarget keeps tables of command and update-UI handlers (the message map)
// and answers OnCmdMsg; windows chain targets so a command travels view, document, frame, main frame,
// application. CmdUI is what an update-UI handler sets on the menu item, toolbar button or action.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <vector>

// Notification codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// The framework's standard command ids.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
// The Window menu's numbered list of open child windows.
constexpr UINT ID_WINDOW_FIRST_CHILD = 0xFF00;
constexpr UINT ID_WINDOW_LAST_CHILD = 0xFF08;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_INDICATOR_CAPS = 0xE701; // 59137
constexpr UINT ID_INDICATOR_NUM = 0xE702;  // 59138
constexpr UINT ID_INDICATOR_SCRL = 0xE703; // 59139
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;    // 59392
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801; // 59393
// The message pane's idle text ("For Help, press F1").
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

class CmdTarget;

class CmdUI {
public:
    explicit CmdUI(UINT id = 0) : m_nID(id) {}
    virtual ~CmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const QString& text);
    // Lets the route go on to the next target after this handler.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks target (and its route) for the update; when nothing handles it and disableIfNoHandler is
    // set, the item is enabled exactly when some target along the route handles the command itself.
    // Answers whether an update handler ran.
    BOOL DoUpdate(CmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    // What the handlers set, for items that read the result afterwards.
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bCheckChanged = FALSE;
    QString m_strText;
    BOOL m_bTextChanged = FALSE;
};

class CmdTarget {
public:
    using Handler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CmdUI* ui)>;

    virtual ~CmdTarget() = default;

    // Offers a command (CN_COMMAND) or its update (CN_UPDATE_COMMAND_UI, ui set) to this target and
    // its route. With probe set nothing runs: the answer only tells whether a handler exists.
    virtual BOOL OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe = false);

protected:
    // Entries added later take precedence, so a derived class's constructor overrides its bases'.
    void onCommand(UINT id, std::function<void()> handler);
    void onCommandRange(UINT first, UINT last, Handler handler);
    void onUpdateCommandUI(UINT id, UpdateHandler handler);
    void onUpdateCommandUIRange(UINT first, UINT last, UpdateHandler handler);

    // Looks in this target's own tables only.
    BOOL dispatchOwnCmdMsg(UINT id, int code, CmdUI* ui, bool probe);

private:
    struct Entry {
        UINT first;
        UINT last;
        Handler command;
        UpdateHandler update;
    };
    std::vector<Entry> m_entries;
};
