#pragma once
// CTofdView: the TOFD B-scan view (template 129); a shell until its issue fills it.
#include "shell/CVAXOView.h"

class CTofdView : public CVAXOView {
public:
    using CVAXOView::CVAXOView;
};
