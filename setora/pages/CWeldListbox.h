#pragma once
// CWeldListbox: the list of weld kinds as pictures, 52 x 44 each, in kind order; the selected kind is
// framed and its background filled navy.
#include "platform/WinTypes.h"

#include <QListWidget>

class CWeldGeom;

class CWeldListbox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemWidth = 52;
    static constexpr int kItemHeight = 44;

    explicit CWeldListbox(QWidget* parent = nullptr);

    void SetGeoms(int count, CWeldGeom* table);
    int GetGeomCount() const { return m_nGeoms; }
    // Adds an item whose data is the kind.
    void AddItem(UINT kind);
    // The kind of the selected item, or -1.
    int GetSelectedKind() const;
    // Selects the item of kind; none for a kind the list does not hold.
    void SelectKind(int kind);
    // The index of the item last drawn as selected.
    int GetLastSelected() const { return m_nLastSel; }

private:
    friend class WeldItemDelegate;
    int m_nLastSel = 0;
    int m_nGeoms = 0;
};
