#pragma once
// CLineDoc: the line-scan document (templates 134, masks 0x4 and 0x80). The constructor sets the
// free-skew flag, so the channel page offers probe skews.
#include "shell/CVAXODoc.h"

class CLineDoc : public CVAXODoc {
public:
    CLineDoc() { SetFreeSkew(TRUE); }
};
