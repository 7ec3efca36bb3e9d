#include "CfgControlBuilder.h"

#include <QHBoxLayout>

#include "CEditBase.h"
#include "SpinButton.h"

namespace Cfg {

QWidget* editWithSpin(QWidget* owner, CEditBase* edit, int spinId, SpinButton** spinOut) {
    auto* row = new QWidget(owner);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    edit->setParent(row);
    auto* spin = new SpinButton(row);
    spin->setBuddy(edit);
    if (spinId)
        setControlId(spin, spinId);
    h->addWidget(edit);
    h->addWidget(spin);
    if (spinOut)
        *spinOut = spin;
    return row;
}

} // namespace Cfg
