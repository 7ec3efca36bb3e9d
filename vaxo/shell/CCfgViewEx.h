#pragma once
// CCfgViewEx: the main program's settings view (settings template); a shell until the settings view
// fills it.
#include "platform/View.h"

class CCfgViewEx : public View {
public:
    using View::View;
};
