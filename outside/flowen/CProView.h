#pragma once
// The main program's view base: Edit > Copy puts a picture of the view on the clipboard.
#include "platform/View.h"

class CProView : public View {
public:
    explicit CProView(QWidget* parent = nullptr);

    // Copies the view's picture to the clipboard; FALSE without a clipboard.
    virtual BOOL OnEditCopy();
};
