/*
 * Merges the button commands of several tool-bar resources into one set, so a command on two bars
 * counts once, and gives it to the frame.
 */
#include "VunBitmapMenu.h"

#include "platform/MainFrame.h"

namespace VunBitmapMenu {

void InstallCoolMenus(MainFrame* frame, const UINT* ids, int count) {
    if (!frame || !ids)
        return;
    std::set<UINT> commands;
    for (int i = 0; i < count; ++i) {
        if (const MenuResource* resource = findMenuResource(ids[i])) {
            for (UINT id : resource->toolbar) {
                // Entries with id 0 carry no command.
                if (id != 0)
                    commands.insert(id);
            }
        }
    }
    frame->SetMenuImageCommands(std::move(commands));
}

} // namespace VunBitmapMenu
