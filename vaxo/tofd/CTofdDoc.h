#pragma once
// CTofdDoc: the TOFD scan document (template 129); a shell until its issue fills it.
#include "shell/CVAXODoc.h"

class CTofdDoc : public CVAXODoc {
public:
    CTofdDoc() = default;
};
