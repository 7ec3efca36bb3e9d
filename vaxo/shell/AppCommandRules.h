#pragma once
// The rules of the application's commands that need no window: the file-format library list, the
// help context and pages, and what the batch commands do before their dialogs.
#include "platform/WinTypes.h"

#include <cstdint>

#include <QList>
#include <QString>

class CFileObject;

// Commands of the application.
constexpr UINT ID_TOGGLE_MAXVIEW = 32811;
constexpr UINT ID_FILE_BROWSE = 32848;
constexpr UINT ID_FILE_PRINT_MULTIPLE = 32873;
constexpr UINT ID_OFFICE_XP_MENU = 32903;
constexpr UINT ID_FILE_FORMAT_LIBS = 32945;
constexpr UINT ID_DETECT_POD = 33020;
constexpr UINT ID_DETECT_CARD = 33021;
constexpr UINT ID_POWER_SAVE = 33031;
constexpr UINT ID_BATCH_REPORT_TEXT = 33042;
constexpr UINT ID_BATCH_SCAN_TO_BITMAP = 33045;
constexpr UINT ID_BATCH_MINMAX = 40051;
constexpr UINT ID_BATCH_PALETTE = 40052;
// The framework's help commands and help kinds.
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_DEFAULT_HELP = 57671;
constexpr UINT HELP_CONTEXT = 1;
constexpr UINT HELP_INDEX = 3;
constexpr UINT HELP_FINDER = 11;
// Help context bases of commands and of resources.
constexpr DWORD HID_BASE_COMMAND = 0x10000;
constexpr DWORD HID_BASE_RESOURCE = 0x20000;

// Strings of the application's commands.
constexpr UINT IDS_BROWSE_ERROR = 62459;
constexpr UINT IDS_BATCH_CLOSES_FILES = 62463;
constexpr UINT IDS_NO_HELP = 62503;

namespace appcommands {

// A plug-in's description: its filter text cut before the first "|" or "(" at a position of 1 or more.
QString cutFilterDescription(const QString& filter);
// The list the File Format Libraries command shows, one line per plug-in object; empty without any.
QString fileFormatLibraryText(const QList<CFileObject*>& objects);

// The help context of WinHelp's data for command: the data for the help-context command (without the
// command-id base above 0xFFFF), else 0.
DWORD helpContext(uintptr_t data, UINT command);
// The default help page of the help-file path: its extension, in any case, becomes ".html".
QString helpDefaultPage(const QString& helpFilePath);
// The page of a help context beside the default page: "<name>-<context>.html".
QString helpContextPage(const QString& helpFilePath, DWORD context);

} // namespace appcommands
