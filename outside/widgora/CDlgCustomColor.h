#pragma once
// CDlgCustomColor: the modal colour dialog, opened with a colour and a title; OK hands back the colour
// chosen. Like the file dialogs, a test (or an embedding program) installs a responder that answers
// every dialog; without one a non-interactive run (VAXO_NONINTERACTIVE=1) cancels it and says so on
// stderr.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class QWidget;

struct ColourDialogCall {
    QString title;
    // In: the colour the dialog opens with; out: the one chosen.
    COLORREF colour = 0;
};

class CDlgCustomColor {
public:
    explicit CDlgCustomColor(COLORREF colour = 0, QWidget* parent = nullptr);

    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetTitle() const { return m_title; }
    // Shows the dialog: IDOK with the colour chosen, IDCANCEL with the colour unchanged.
    int DoModal();
    COLORREF GetColor() const { return m_colour; }

    // Installs (or, with an empty function, removes) the responder; it answers true for OK.
    using Responder = std::function<bool(ColourDialogCall&)>;
    static void setResponder(Responder responder);

private:
    COLORREF m_colour;
    QWidget* m_parent;
    QString m_title;
};
