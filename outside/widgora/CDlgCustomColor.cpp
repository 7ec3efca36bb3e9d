/*
 * Gets a colour from the first of three sources that applies: the installed responder, a cancel
 * without asking when no dialog can be shown, or Qt's colour dialog. The stored colour changes
 * only on the way to IDOK.
 */
#include "CDlgCustomColor.h"

#include "platform/ColorRef.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QColorDialog>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
CDlgCustomColor::Responder g_responder;

} // namespace

CDlgCustomColor::CDlgCustomColor(COLORREF colour, QWidget* parent)
    : m_colour(colour & 0x00FFFFFF), m_parent(parent), m_title(QStringLiteral("Colour")) {}

void CDlgCustomColor::setResponder(Responder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}

int CDlgCustomColor::DoModal() {
    Responder responder;
    {
        // The responder is copied under the lock and called outside it, so it may itself call
        // setResponder without a deadlock.
        std::lock_guard lock(g_mutex);
        responder = g_responder;
    }
    ColourDialogCall call{m_title, m_colour};
    if (responder) {
        if (!responder(call))
            return IDCANCEL;
        m_colour = call.colour & 0x00FFFFFF;
        return IDOK;
    }
    // QColorDialog is a widget and needs a QApplication; a program with only a core or GUI
    // application is cancelled here too.
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0 ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "[colour dialog] %s -> cancelled\n", qPrintable(m_title));
        fflush(stderr);
        return IDCANCEL;
    }
    QColorDialog dialog(colorRefToQColor(m_colour), m_parent);
    dialog.setWindowTitle(m_title);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    m_colour = qColorToColorRef(dialog.selectedColor());
    return IDOK;
}
