#pragma once
// CLineView: the strip of per-channel column plots of line scans; a shell until its issue fills it.
#include "shell/CVAXOView.h"

class CLineView : public CVAXOView {
public:
    using CVAXOView::CVAXOView;
};
