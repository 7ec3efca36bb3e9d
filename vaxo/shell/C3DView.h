#pragma once
// C3DView: the 3-D surface view (3-D template); a shell until the 3-D view fills it.
#include "shell/CVAXOView.h"

class C3DView : public CVAXOView {
public:
    using CVAXOView::CVAXOView;
};
