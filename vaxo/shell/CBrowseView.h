#pragma once
// CBrowseView: the thumbnail browser's view (browse template); a shell until the browser fills it.
#include "outside/flowen/CProView.h"

class CBrowseView : public CProView {
public:
    using CProView::CProView;
};
