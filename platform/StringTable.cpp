/*
 * Holds one process-wide map from id to text. Registration and lookup each take the same mutex for
 * their whole run, so they can be called from different threads.
 */
#include "platform/StringTable.h"

#include <mutex>
#include <unordered_map>

namespace {
// Built on first use, so a static initialiser elsewhere can register texts before this file's own
// globals would be ready.
std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<UINT, QString>& table() {
    static std::unordered_map<UINT, QString> t;
    return t;
}
} // namespace

void registerStringTable(std::initializer_list<StringTableEntry> entries) {
    std::lock_guard lock(tableMutex());
    for (const auto& e : entries)
        table()[e.id] = QString::fromUtf8(e.text);
}

void registerStringTable(const std::vector<std::pair<UINT, QString>>& entries) {
    std::lock_guard lock(tableMutex());
    for (const auto& [id, text] : entries)
        table()[id] = text;
}

QString loadString(UINT id) {
    std::lock_guard lock(tableMutex());
    const auto it = table().find(id);
    return it == table().end() ? QString() : it->second;
}

bool hasString(UINT id) {
    std::lock_guard lock(tableMutex());
    return table().count(id) != 0;
}
