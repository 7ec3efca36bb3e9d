#include "CProView.h"

#include <QClipboard>
#include <QGuiApplication>

CProView::CProView(QWidget* parent) : View(parent) {
    onCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
}

BOOL CProView::OnEditCopy() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return FALSE;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return FALSE;
    clipboard->setPixmap(grab());
    return TRUE;
}
