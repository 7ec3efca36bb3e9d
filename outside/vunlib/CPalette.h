#pragma once
// A logical palette: the colours an owner hands a plot for drawing. Qt draws indexed images through their
// own colour tables, so selecting a palette changes nothing on screen; the entries are kept for the
// owner and for building a bitmap's colour table from them.
#include "platform/WinTypes.h"

#include <cstddef>
#include <vector>

class CPalette {
public:
    CPalette() = default;
    explicit CPalette(std::vector<COLORREF> entries) : m_entries(std::move(entries)) {}

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    COLORREF GetEntry(int index) const {
        return index >= 0 && index < GetEntryCount() ? m_entries[static_cast<size_t>(index)] : 0;
    }
    void SetEntries(std::vector<COLORREF> entries) { m_entries = std::move(entries); }
    const std::vector<COLORREF>& Entries() const { return m_entries; }

private:
    std::vector<COLORREF> m_entries;
};
