#pragma once
// The program's menus, keys and tool bars by resource id (the main window's 102 and the document
// templates' 10128, 129, 155, 134 and 111), its commands' prompt strings and icons. A child's menu
// replaces the main window's, so each template's menu also carries the application's and the main
// frame's commands.
#include "outside/flowen/CProView.h"
#include "platform/MenuResource.h"

// Resource ids of the main window (also the single-instance guard's) and of the document
// templates.
constexpr UINT IDR_MAINFRAME = 102;
constexpr UINT IDR_SETTINGS = 10128;
constexpr UINT IDR_TOFD = 129;
constexpr UINT IDR_PULSE_ECHO = 155;
constexpr UINT IDR_LINE = 134;
constexpr UINT IDR_3D = 111;
constexpr UINT IDR_BROWSE = 130;
constexpr UINT IDR_CHART = 110;

// The tool-bar resources whose buttons give the menus their images, in the order the main frame
// installs them.
constexpr UINT kMenuImageToolbars[] = {102, 10128, 129, 155, 134, 240, 111, 20000, 12014, 136};

// Registers the program's resources, prompts and icons (idempotent; done when the library loads).
void RegisterVaxoMenus();
