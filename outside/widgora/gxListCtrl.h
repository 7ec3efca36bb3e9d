#pragma once
// gxListCtrl: a list in report view, one row per item and one column per field, with optional grid
// lines, check boxes in the first column, movable column headers and whole-row selection. Every
// change of an item's selection or check box is reported with its old and new state, as the list
// views of the pages expect, and the columns size themselves to their titles or contents.
#include <QTableWidget>

#include "platform/WinTypes.h"

class gxListCtrl : public QTableWidget {
    Q_OBJECT
public:
    // Extended styles.
    static constexpr DWORD GridLines = 0x1;
    static constexpr DWORD CheckBoxes = 0x4;
    static constexpr DWORD HeaderDragDrop = 0x10;
    static constexpr DWORD FullRowSelect = 0x20;
    // Item states: selection and focus bits, and the check box as a state image (1 clear, 2 ticked).
    static constexpr UINT Focused = 0x1;
    static constexpr UINT Selected = 0x2;
    static constexpr UINT StateImageMask = 0xF000;
    static constexpr UINT Unchecked = 0x1000;
    static constexpr UINT Checked = 0x2000;

    explicit gxListCtrl(QWidget* parent = nullptr);

    DWORD GetExtendedStyle() const { return m_style; }
    void SetExtendedStyle(DWORD style);

    // Adds a column at index (past the end appends); its index.
    int InsertColumn(int index, const QString& title);
    int GetColumnCount() const { return columnCount(); }
    QString GetHeaderText(int column) const;
    void SetHeaderText(int column, const QString& title);
    // 0: every column as wide as its title; 1: as wide as the wider of its title and its contents.
    void Autosize(int mode);

    // Adds a row at index (past the end appends) with text in the first column; its index.
    int InsertItem(int index, const QString& text);
    BOOL DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return rowCount(); }
    QString GetItemText(int item, int column) const;
    BOOL SetItemText(int item, int column, const QString& text);
    // A word kept with a row (0 for a row that has none).
    quintptr GetItemData(int item) const;
    BOOL SetItemData(int item, quintptr data);

    // The check box of a row; FALSE without check boxes or for a row that does not exist.
    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check);

    // The first selected row, or -1.
    int GetFirstSelectedItem() const;
    // Selects a row (and makes it the focused one), clearing any other selection.
    BOOL SelectItem(int item);
    void SetRedraw(BOOL on) { setUpdatesEnabled(on != 0); }
    // Several rows may be selected (extended selection), or one.
    void SetMultipleSelection(BOOL on);
    BOOL IsItemSelected(int item) const;
    // Adds a row to the selection or takes it out, leaving the others.
    BOOL SetItemSelected(int item, BOOL on);
    // The one column whose cells the operator may edit in place (double click, F2, Enter on a
    // selected row), or -1 for none.
    void SetEditableColumn(int column);
    int GetEditableColumn() const { return m_editableColumn; }
    // Starts editing the editable cell of row; FALSE without one.
    BOOL EditItem(int item);
    // The list as tab-separated text: with header 1 the column titles first, then every row, lines
    // ended by "\r\n" but the last.
    QString ExportTSV(int header) const;

signals:
    // An item's state changed: its selection bits or its check-box state image.
    void itemStateChanged(int item, UINT oldState, UINT newState);
    // The user double-clicked a row.
    void itemDoubleClicked(int item);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTableWidgetItem* cell(int item, int column, bool create);
    // Whether any cell of the row is selected.
    bool rowSelected(int row) const;
    void onCellChanged(QTableWidgetItem* changed);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void applyCheckBoxes();

    DWORD m_style = 0;
    int m_editableColumn = -1;
};
