#pragma once
// CPulseEchoDoc: the pulse-echo and corrosion-map scan document (template 155). The constructor
// sets the free-skew flag, so the channel page offers probe skews.
#include "shell/CVAXODoc.h"

class CPulseEchoDoc : public CVAXODoc {
public:
    CPulseEchoDoc() { SetFreeSkew(TRUE); }
};
