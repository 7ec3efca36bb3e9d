/*
 * Creates buttons, read-outs and edit rows, tags them with control ids and places them in layouts.
 * The widgets are owned through their Qt parents, so callers delete nothing themselves. Pointers
 * handed back stay valid as long as those parents keep the widgets.
 */
#include "CfgControlBuilder.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPushButton>

#include "CEditBase.h"
#include "SpinButton.h"

namespace Cfg {

QPushButton* makeButton(const QString& text, QWidget* parent, int id) {
    auto* b = makeControl<QPushButton>(text, parent, id);
    // Qt makes push buttons inside a dialog auto-default, which would let Enter press them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeReadOut(QWidget* parent, int id) {
    auto* e = makeControl<QLineEdit>(parent, id);
    e->setReadOnly(true);
    return e;
}

QWidget* editWithSpin(QWidget* owner, CEditBase* edit, int spinId, SpinButton** spinOut) {
    auto* row = new QWidget(owner);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The row now owns edit, and deleting the row deletes it. Lookups such as Cfg::parentTarget
    // still work, since they climb through the row to owner.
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

void addApplyClose(QWidget* owner, QBoxLayout* row) {
    row->addStretch();
    for (const auto& [text, id] : {std::pair{QStringLiteral("Apply"), int(IdApplyNow)},
                                   std::pair{QStringLiteral("Close"), int(IdClose)}}) {
        auto* b = makeControl<QPushButton>(text, owner, id);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
}

void addOkCancel(QWidget* owner, QBoxLayout* layout, std::function<void()> onOk, std::function<void()> onCancel) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, owner);
    setControlId(buttons->button(QDialogButtonBox::Ok), 1);
    setControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    // Passing owner as the context object ends the connection when owner is destroyed, so the
    // callbacks do not run after that.
    QObject::connect(buttons, &QDialogButtonBox::accepted, owner, std::move(onOk));
    QObject::connect(buttons, &QDialogButtonBox::rejected, owner, std::move(onCancel));
    layout->addWidget(buttons);
}

} // namespace Cfg
