/*
 * Shows weld kinds as a list of pictures. Each item carries its kind in Qt::UserRole, which the
 * delegate reads to draw it and the selection methods read to find it, so kinds need not match
 * rows. The count given to SetGeoms limits what is drawn, so it has to be set before items can
 * appear.
 */
#include "CWeldListbox.h"

#include "WeldPicture.h"

#include <QPainter>
#include <QStyledItemDelegate>

class WeldItemDelegate : public QStyledItemDelegate {
public:
    explicit WeldItemDelegate(CWeldListbox* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {CWeldListbox::kItemWidth, CWeldListbox::kItemHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int kind = index.data(Qt::UserRole).toInt();
        if (kind < 0 || kind >= m_list->m_nGeoms)
            return;
        const QColor navy(0, 0, 128);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, Qt::white);
        const QRectF inner = QRectF(option.rect).adjusted(1, 1, -1, -1);
        WeldPicture::draw(*painter, inner, kind, selected ? navy : QColor(Qt::white));
        if (selected) {
            // Painting records the selected row here, so the value follows a new selection once
            // the item has been drawn.
            m_list->m_nLastSel = index.row();
            painter->setPen(QPen(navy, 1));
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel pen on pixel centres, inside the item.
            painter->drawRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter->drawRect(QRectF(option.rect).adjusted(2.5, 2.5, -2.5, -2.5));
        }
    }

private:
    CWeldListbox* m_list;
};

CWeldListbox::CWeldListbox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new WeldItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFixedWidth(kItemWidth + 2 * frameWidth() + 20);
}

// Only the count is kept; the table pointer is ignored.
void CWeldListbox::SetGeoms(int count, CWeldGeom*) {
    m_nGeoms = count;
}

void CWeldListbox::AddItem(UINT kind) {
    auto* item = new QListWidgetItem(this);
    item->setData(Qt::UserRole, int(kind));
    item->setSizeHint({kItemWidth, kItemHeight});
    item->setToolTip(QStringLiteral("Geometry %1").arg(kind));
}

int CWeldListbox::GetSelectedKind() const {
    // The current item: while a click selects an item, the list names it current before it marks it
    // selected.
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void CWeldListbox::SelectKind(int kind) {
    for (int i = 0; i < count(); ++i) {
        if (item(i)->data(Qt::UserRole).toInt() == kind) {
            setCurrentRow(i);
            scrollToItem(item(i));
            return;
        }
    }
    // No item has this kind: the current item is cleared as well as the selection, so
    // GetSelectedKind answers -1.
    setCurrentRow(-1);
    clearSelection();
}
