#pragma once
// Selects the main window's tool bar (with the menu and keys of the same resource) for the document
// a view shows: its template's, or the frame's own when the template has none.
class View;

void VunSelectToolbar(View* view);
