#pragma once
// UTFn15: the manipulator: a name and up to eight axes. Save and Load write and read the
// record on an open device at its position (the body of a manipulator file).
#include "UTFn6.h"
#include <QString>

class QIODevice;

class UTFn15 {
public:
    UTFn15();
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name.left(64); }
    int GetNumAxes() const { return m_NumAxes; }
    // Number of axes in use, 0 to 8; FALSE for a number out of range.
    BOOL SetNumAxes(int n);
    // Axis n (0-based, below the number of axes), or none.
    UTFn6* GetAxis(int n) { return (n >= 0 && n < m_NumAxes) ? &m_Axes[n] : nullptr; }
    const UTFn6* GetAxis(int n) const { return (n >= 0 && n < m_NumAxes) ? &m_Axes[n] : nullptr; }
    // Writes the record at the device's position; FALSE on a write error.
    BOOL Save(QIODevice* file) const;
    // Reads a record written by Save; FALSE (and no change) for a short or damaged record.
    BOOL Load(QIODevice* file);

    template <class V> void Visit(V& v) {
        v("Name", m_Name);
        v("NumAxes", m_NumAxes);
    }

    QString m_Name;
    int32_t m_NumAxes = 2;
    UTFn6 m_Axes[kUTMaxAxes];
};
