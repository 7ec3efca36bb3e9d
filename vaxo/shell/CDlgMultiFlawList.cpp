/*
 * Shows peaks as rows of channel, amplitude and depth in a small tool window that does not block
 * its owner. A refill runs BeginUpdate, then AddFlaw for each peak, then EndUpdate, with
 * repainting held back in between. Activate shows the window but returns the keyboard to the
 * owner, and closing it ends in the onClosed callback.
 */
#include "CDlgMultiFlawList.h"

#include "outside/corvat/UTFn2.h"
#include "outside/widgora/gxListCtrl.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QVBoxLayout>

#include <cstdio>

CDlgMultiFlawList::CDlgMultiFlawList(QWidget* owner) : QDialog(owner, Qt::Tool), m_pOwner(owner) {
    setWindowTitle(QStringLiteral("Indication List"));
    setModal(false);
    m_pList = new gxListCtrl(this);
    m_pList->setObjectName(QStringLiteral("Text"));
    m_pList->InsertColumn(0, QStringLiteral("Chan"));
    m_pList->InsertColumn(1, QStringLiteral("Amp(%)"));
    m_pList->InsertColumn(2, QStringLiteral("Depth(mm)"));
    m_pList->setColumnWidth(0, 40);
    m_pList->setColumnWidth(1, 55);
    m_pList->setColumnWidth(2, 70);
    m_pList->setShowGrid(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pList);
    resize(200, 180);
}

// The low byte is read as signed, so a stored 255 shows as -1. The outer int makes it print as a
// number.
QString CDlgMultiFlawList::ChannelText(const UTFn2& peak) {
    return QString::number(int(int8_t(peak.m_ChannelID)));
}

// Only %1 is a placeholder for arg; the last percent sign stays as text, so 80 gives "80%".
QString CDlgMultiFlawList::AmplitudeText(const UTFn2& peak) {
    return QStringLiteral("%1%").arg(int(peak.m_Amplitude));
}

// Keeps one decimal: a depth of 12.34 becomes "12.3mm".
QString CDlgMultiFlawList::DepthText(const UTFn2& peak) {
    char text[64];
    std::snprintf(text, sizeof text, "%1.1fmm", double(peak.m_Depth));
    return QString::fromLatin1(text);
}

void CDlgMultiFlawList::BeginUpdate() {
    // Painting stays off until EndUpdate, so the list does not flicker while it is emptied and
    // refilled. Each call needs its EndUpdate, or the list stays frozen on screen.
    m_pList->setUpdatesEnabled(false);
    m_pList->DeleteAllItems();
}

void CDlgMultiFlawList::AddFlaw(const UTFn2* peak) {
    if (!peak)
        return;
    // Inserting at the current count appends, so rows keep the order of the calls. The returned
    // row index addresses the other two cells.
    const int row = m_pList->InsertItem(m_pList->GetItemCount(), ChannelText(*peak));
    m_pList->SetItemText(row, 1, AmplitudeText(*peak));
    m_pList->SetItemText(row, 2, DepthText(*peak));
    for (int c = 0; c < 3; ++c)
        if (QTableWidgetItem* item = m_pList->item(row, c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CDlgMultiFlawList::EndUpdate() {
    m_pList->setUpdatesEnabled(true);
}

void CDlgMultiFlawList::Activate() {
    show();
    // The QPointer turns null when the owner is destroyed, so a late call only shows the list.
    if (m_pOwner) {
        m_pOwner->activateWindow();
        m_pOwner->setFocus();
    }
}

void CDlgMultiFlawList::closeEvent(QCloseEvent* e) {
    // The base class finishes the close first and the callback comes last, because the owner may
    // let go of this dialog in it. Touch no member after that call.
    QDialog::closeEvent(e);
    if (onClosed)
        onClosed();
}
