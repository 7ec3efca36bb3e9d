#pragma once
// C3DDoc: the 3-D surface window's document (3-D template); a shell until the 3-D view fills it.
#include "platform/Document.h"

class C3DDoc : public Document {
public:
    C3DDoc() = default;
};
