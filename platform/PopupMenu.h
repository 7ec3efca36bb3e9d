#pragma once
// Pop-up (context) menus from a menu table: tracked at a screen position, answering the command
// chosen. A test (or an embedding program) installs a responder that chooses instead of the operator;
// without one, a non-interactive run (VAXO_NONINTERACTIVE=1) chooses nothing and says so on stderr.
#include "platform/MenuResource.h"

#include <QPoint>

#include <functional>

class QWidget;

// Shows the entries of menu (its children) at the global position globalPos; the command id chosen,
// or 0 when the menu was dismissed.
UINT trackPopupMenu(const MenuItem& menu, const QPoint& globalPos, QWidget* parent);

// Installs (or, with an empty function, removes) the responder: it gets the menu and answers the
// command chosen (0: dismissed).
using PopupMenuResponder = std::function<UINT(const MenuItem&)>;
void setPopupMenuResponder(PopupMenuResponder responder);
