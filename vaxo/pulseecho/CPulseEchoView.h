#pragma once
// CPulseEchoView: the C-scan view of pulse-echo scans (template 155); a shell until its issue fills it.
#include "shell/CVAXOView.h"

class CPulseEchoView : public CVAXOView {
public:
    using CVAXOView::CVAXOView;
};
