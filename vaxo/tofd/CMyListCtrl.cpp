/*
 * Colours column 2 of the list from the value stored with each row.
 */
#include "CMyListCtrl.h"

#include "platform/ColorRef.h"

#include <QTableWidgetItem>

CMyListCtrl::CMyListCtrl(QWidget* parent) : gxListCtrl(parent) {
    setAccessibleName(QStringLiteral("Text"));
}

void CMyListCtrl::OnCustomDraw() {
    for (int row = 0; row < GetItemCount(); ++row) {
        QTableWidgetItem* cell = item(row, 2);
        if (!cell)
            continue;
        const quintptr colour = GetItemData(row);
        // Zero gives an empty brush, which removes an earlier colour; pure black therefore cannot
        // be requested.
        cell->setForeground(colour ? QBrush(colorRefToQColor(COLORREF(colour))) : QBrush());
    }
}
