/*
 * Gives a table widget the manner of a list control: rows with a text, a data word, an optional
 * check box and state-change reports. The data word and check state live on the first column's
 * item, so they move with their row. Changes by the operator and by code take the same path: Qt's
 * item and selection signals reach onCellChanged and onSelectionChanged, which turn them into
 * itemStateChanged with the old and new state bits.
 */
#include "gxListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>

#include <algorithm>

namespace {

// Per-row values kept on the first column's item: the row's word and its last reported check state.
constexpr int kDataRole = Qt::UserRole;
// Remembers the state last reported, because Qt's itemChanged does not tell what changed or what
// was there before.
constexpr int kReportedCheckRole = Qt::UserRole + 1;

// A selection lists cells; the set reduces several cells of one row to one entry.
QSet<int> rowsOf(const QItemSelection& selection) {
    QSet<int> rows;
    for (const QModelIndex& index : selection.indexes())
        rows.insert(index.row());
    return rows;
}

// A QSet has no dependable order, so rows are sorted to make the reports go from top to bottom.
QList<int> sorted(const QSet<int>& rows) {
    QList<int> list(rows.begin(), rows.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

gxListCtrl::gxListCtrl(QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    SetExtendedStyle(0);
    connect(this, &QTableWidget::itemChanged, this, &gxListCtrl::onCellChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &gxListCtrl::onSelectionChanged);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit itemDoubleClicked(row); });
}

void gxListCtrl::SetExtendedStyle(DWORD style) {
    // Only a change of the CheckBoxes bit rebuilds the boxes, since that unchecks every row; other
    // style changes keep the checks. m_style is stored first because applyCheckBoxes reads it.
    const bool checkBoxesChanged = ((m_style ^ style) & CheckBoxes) != 0;
    m_style = style;
    setShowGrid((style & GridLines) != 0);
    horizontalHeader()->setSectionsMovable((style & HeaderDragDrop) != 0);
    setSelectionBehavior((style & FullRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (checkBoxesChanged)
        applyCheckBoxes();
}

int gxListCtrl::InsertColumn(int index, const QString& title) {
    // An index out of range is moved to the nearest end: 99 in a table of three columns appends
    // and answers 3.
    index = std::clamp(index, 0, columnCount());
    insertColumn(index);
    setHorizontalHeaderItem(index, new QTableWidgetItem(title));
    return index;
}

QString gxListCtrl::GetHeaderText(int column) const {
    const QTableWidgetItem* item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void gxListCtrl::SetHeaderText(int column, const QString& title) {
    if (column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* item = horizontalHeaderItem(column))
        item->setText(title);
    else
        setHorizontalHeaderItem(column, new QTableWidgetItem(title));
}

void gxListCtrl::Autosize(int mode) {
    for (int c = 0; c < columnCount(); ++c) {
        // Mode 0 fits the titles alone; other modes fit the cell contents, with Qt counting the
        // visible header too.
        if (mode == 0)
            setColumnWidth(c, horizontalHeader()->sectionSizeHint(c));
        else
            resizeColumnToContents(c);
    }
}

int gxListCtrl::InsertItem(int index, const QString& text) {
    index = std::clamp(index, 0, rowCount());
    insertRow(index);
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The check state and its reported copy are set before the item joins the table, so a new row
    // does not report a change.
    if (m_style & CheckBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kReportedCheckRole, int(Qt::Unchecked));
    }
    setItem(index, 0, item);
    return index;
}

BOOL gxListCtrl::DeleteItem(int index) {
    if (index < 0 || index >= rowCount())
        return FALSE;
    removeRow(index);
    return TRUE;
}

void gxListCtrl::DeleteAllItems() {
    // Deselected while the rows still exist: onSelectionChanged skips rows past the end, so the
    // deselections would otherwise go unreported. The columns stay.
    clearSelection();
    setRowCount(0);
}

// Answers null outside the table. Inside it, an empty cell has no item until create asks for one;
// the new item is editable only in the editable column.
QTableWidgetItem* gxListCtrl::cell(int row, int column, bool create) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row, column);
    if (!it && create) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                     (column == m_editableColumn ? Qt::ItemIsEditable : Qt::NoItemFlags));
        setItem(row, column, it);
    }
    return it;
}

void gxListCtrl::SetMultipleSelection(BOOL on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

BOOL gxListCtrl::IsItemSelected(int item) const {
    return item >= 0 && item < rowCount() && rowSelected(item) ? TRUE : FALSE;
}

BOOL gxListCtrl::SetItemSelected(int item, BOOL on) {
    if (item < 0 || item >= rowCount())
        return FALSE;
    const QModelIndex index = model()->index(item, 0);
    // Goes straight to the selection model, so other rows keep their state even in single
    // selection mode. The Rows flag takes the whole row whatever the selection behaviour is.
    selectionModel()->select(index, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                        QItemSelectionModel::Rows);
    return TRUE;
}

void gxListCtrl::SetEditableColumn(int column) {
    m_editableColumn = column;
    setEditTriggers(column >= 0 ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Empty cells get an item only in the editable column, where the flag needs one to sit
            // on. A negative column matches none, so existing items just lose the flag.
            if (QTableWidgetItem* it = cell(r, c, c == column)) {
                it->setFlags(c == column ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
            }
        }
    }
}

BOOL gxListCtrl::EditItem(int item) {
    // An empty cell is created first, since Qt's editor opens on an item.
    QTableWidgetItem* it = m_editableColumn >= 0 ? cell(item, m_editableColumn, true) : nullptr;
    if (!it)
        return FALSE;
    editItem(it);
    return TRUE;
}

// Columns go out in logical order, whatever order the operator dragged the headers into. Titles A,
// B and one row 1, 2 give "A\tB\r\n1\t2", without a closing line break.
QString gxListCtrl::ExportTSV(int header) const {
    QStringList lines;
    if (header) {
        QStringList titles;
        for (int c = 0; c < columnCount(); ++c)
            titles << GetHeaderText(c);
        lines << titles.join(QLatin1Char('\t'));
    }
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << GetItemText(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1String("\r\n"));
}

QString gxListCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* it = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return it ? it->text() : QString();
}

BOOL gxListCtrl::SetItemText(int row, int column, const QString& text) {
    QTableWidgetItem* it = cell(row, column, true);
    if (!it)
        return FALSE;
    it->setText(text);
    return TRUE;
}

quintptr gxListCtrl::GetItemData(int row) const {
    const QTableWidgetItem* it = row >= 0 ? item(row, 0) : nullptr;
    // Answers 0 for a missing row as well as for a stored 0.
    return it ? it->data(kDataRole).value<quintptr>() : 0;
}

BOOL gxListCtrl::SetItemData(int row, quintptr data) {
    QTableWidgetItem* it = cell(row, 0, true);
    if (!it)
        return FALSE;
    it->setData(kDataRole, QVariant::fromValue(data));
    return TRUE;
}

BOOL gxListCtrl::GetCheck(int row) const {
    const QTableWidgetItem* it = row >= 0 ? item(row, 0) : nullptr;
    return it && (m_style & CheckBoxes) && it->checkState() == Qt::Checked ? TRUE : FALSE;
}

BOOL gxListCtrl::SetCheck(int row, BOOL check) {
    QTableWidgetItem* it = (m_style & CheckBoxes) ? cell(row, 0, true) : nullptr;
    if (!it)
        return FALSE;
    // A real change raises itemChanged, so onCellChanged reports it as it would a click; setting
    // the same state again reports nothing.
    it->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    return TRUE;
}

int gxListCtrl::GetFirstSelectedItem() const {
    const QSet<int> rows = rowsOf(selectionModel()->selection());
    return rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
}

BOOL gxListCtrl::SelectItem(int row) {
    if (row < 0 || row >= rowCount())
        return FALSE;
    const QModelIndex index = model()->index(row, 0);
    // The row also becomes the current one, which is the row the Space key acts on.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    return TRUE;
}

// One selected cell is enough, because without FullRowSelect the operator selects single cells.
bool gxListCtrl::rowSelected(int row) const {
    for (int c = 0; c < columnCount(); ++c) {
        if (selectionModel()->isSelected(model()->index(row, c)))
            return true;
    }
    return false;
}

void gxListCtrl::keyPressEvent(QKeyEvent* event) {
    // Space turns the focused row's check box over.
    if (event->key() == Qt::Key_Space && (m_style & CheckBoxes) && currentRow() >= 0) {
        // The key is consumed here, so the base class does not also use it to change the
        // selection.
        SetCheck(currentRow(), !GetCheck(currentRow()));
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void gxListCtrl::onCellChanged(QTableWidgetItem* changed) {
    if (!changed || changed->column() != 0 || !(m_style & CheckBoxes))
        return;
    const QVariant reported = changed->data(kReportedCheckRole);
    const int now = int(changed->checkState());
    // Text, data and flag changes raise itemChanged too; they end here because the check state is
    // the one already reported.
    if (reported.isValid() && reported.toInt() == now)
        return;
    // Stored before the signal goes out. This write raises itemChanged again, and the nested call
    // stops at the comparison above.
    changed->setData(kReportedCheckRole, now);
    const int row = changed->row();
    const UINT selection = rowSelected(row) ? Selected | Focused : 0;
    // Checking a selected row reports Selected, Focused and Unchecked as old, and Selected,
    // Focused and Checked as new. Without an earlier report the old check bits are 0.
    const UINT oldImage = reported.isValid() ? (reported.toInt() == Qt::Checked ? Checked : Unchecked) : 0;
    const UINT newImage = now == Qt::Checked ? Checked : Unchecked;
    emit itemStateChanged(row, selection | oldImage, selection | newImage);
}

void gxListCtrl::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    const QSet<int> on = rowsOf(selected);
    // A move between cells of one row puts that row in both sets; it has not lost its selection,
    // so it is taken out here.
    const QSet<int> off = rowsOf(deselected) - on;
    const auto image = [this](int row) -> UINT {
        if (!(m_style & CheckBoxes) || !item(row, 0))
            return 0;
        return GetCheck(row) ? Checked : Unchecked;
    };
    for (int row : sorted(off)) {
        // Rows already removed are skipped, and so are rows with another cell still selected.
        // Losses go before gains: moving from row 2 to row 5 reports 2, then 5.
        if (row < rowCount() && !rowSelected(row))
            emit itemStateChanged(row, Selected | Focused | image(row), image(row));
    }
    for (int row : sorted(on))
        emit itemStateChanged(row, image(row), Selected | Focused | image(row));
}

void gxListCtrl::applyCheckBoxes() {
    // Blocks the table's own signals, so resetting every row does not send a report for each.
    const QSignalBlocker quiet(this);
    for (int r = 0; r < rowCount(); ++r) {
        QTableWidgetItem* it = cell(r, 0, true);
        if (m_style & CheckBoxes) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
            it->setData(kReportedCheckRole, int(Qt::Unchecked));
        } else {
            it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
            // An empty value takes the box away; Unchecked would still draw an empty one.
            it->setData(Qt::CheckStateRole, QVariant());
            it->setData(kReportedCheckRole, QVariant());
        }
    }
}
