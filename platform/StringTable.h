#pragma once
// String tables by resource id: each module registers its texts at load time (usually from a
// static initialiser) and any module looks a text up by id. A later registration of an id replaces
// the earlier text, so a language table can override the built-in one.
#include "platform/WinTypes.h"

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

struct StringTableEntry {
    UINT id;
    const char* text; // UTF-8
};

void registerStringTable(std::initializer_list<StringTableEntry> entries);
void registerStringTable(const std::vector<std::pair<UINT, QString>>& entries);
// The text of id, or an empty string when no table holds it.
QString loadString(UINT id);
bool hasString(UINT id);

// Registers a table when the module that holds this object is loaded.
class StringTableRegistrar {
public:
    StringTableRegistrar(std::initializer_list<StringTableEntry> entries) { registerStringTable(entries); }
};
