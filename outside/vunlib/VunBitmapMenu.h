#pragma once
// Menus with images: the commands on the named tool bars show their tool-bar icons in every menu of
// the frame.
#include "platform/WinTypes.h"

class MainFrame;

namespace VunBitmapMenu {
// Collects the buttons of the tool-bar resources ids (count of them; unknown ids are skipped) and
// gives the frame's menu entries of those commands their icons.
void InstallCoolMenus(MainFrame* frame, const UINT* ids, int count);
} // namespace VunBitmapMenu
