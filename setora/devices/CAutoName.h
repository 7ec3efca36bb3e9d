#pragma once
// CAutoName: a short list of the file paths used last, from which a name for the next scan file is
// proposed. Paths are told apart by their file name and extension alone. Its guess and its profile
// storage are placeholders: the guess is always empty and nothing is stored.
#include <QString>

class CAutoName {
public:
    // The list's capacity.
    static const int m_nMaxList;

    CAutoName();
    virtual ~CAutoName();
    // Dynamic creation by class.
    static CAutoName* CreateObject();

    // Remembers path unless a path with the same name and extension is listed already; a full list
    // drops its oldest entry.
    void Add(const char* path);
    // The file name with its extension, without drive and folders.
    static QString StripName(const char* path);
    // Clears the current guess and answers it.
    QString& Guess();
    int LoadINI() { return 1; }
    int SaveINI() { return 1; }

    int GetCount() const { return m_nCount; }
    // Entry i, oldest first (empty beyond the entries in use).
    QString GetEntry(int i) const;

protected:
    // Drops the oldest entry and puts path (empty for null) in the last place.
    void Shift(const char* path);

private:
    static constexpr int kMaxList = 3;
    QString m_List[kMaxList];
    int m_nCount = 0;
    QString m_strGuess;
};
