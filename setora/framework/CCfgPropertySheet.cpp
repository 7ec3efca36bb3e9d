/*
 * Holds settings pages behind a tab bar and runs them either as a modal dialog or embedded in
 * another window. Pages are added first; DoModal or Create then sets the mode and opens the first
 * page through OnInitDialog. Page changes go through SetActivePage, where the old page must save
 * and the new one must load before m_active moves. The m_switching flag marks tab bar changes made
 * by the sheet itself, so that they are not taken for the user's. An application-wide event filter
 * handles Enter, Escape and Alt shortcuts before the focused control sees them.
 */
#include "CCfgPropertySheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "CCfgPropertyPage.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/CfgWindow.h"

CCfgPropertySheet::CCfgPropertySheet(QWidget* parent) : QDialog(parent) {
    build();
}

CCfgPropertySheet::CCfgPropertySheet(UINT captionId, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_selectPage(int(selectPage)) {
    m_caption = Cfg::loadHelpString(captionId).value_or(QString());
    build();
}

CCfgPropertySheet::CCfgPropertySheet(const QString& caption, QWidget* parent, UINT selectPage)
    : QDialog(parent), m_caption(caption), m_selectPage(int(selectPage)) {
    build();
}

CCfgPropertySheet::~CCfgPropertySheet() {
    // ~QWidget deletes the pages, moving the focus; the handler must not see the sheet half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qApp->removeEventFilter(this);
}

CCfgPropertySheet::Hooks& CCfgPropertySheet::hooks() {
    static Hooks h;
    return h;
}

// Run by each constructor after m_caption is set, as the window title is taken from it. The three
// buttons start hidden and are shown by DoModal alone, so an embedded sheet has none.
void CCfgPropertySheet::build() {
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(true);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    Cfg::setControlId(m_ok, Cfg::IdOk);
    Cfg::setControlId(m_cancel, Cfg::IdCancel);
    Cfg::setControlId(m_apply, Cfg::IdApplyNow);
    m_ok->setDefault(true);
    for (QPushButton* b : {m_ok, m_cancel, m_apply}) {
        b->setVisible(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    setWindowTitle(m_caption);
    connect(m_tabs, &QTabBar::currentChanged, this, &CCfgPropertySheet::onTabClicked);
    connect(m_ok, &QPushButton::clicked, this, &CCfgPropertySheet::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &CCfgPropertySheet::onCancel);
    connect(m_apply, &QPushButton::clicked, this, &CCfgPropertySheet::onApplyClicked);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    qApp->installEventFilter(this);
}

void CCfgPropertySheet::AddPage(CCfgPropertyPage* page) {
    m_pages.append(page);
    m_stack->addWidget(page);
    // Adding the first tab makes it current and emits currentChanged, which would activate the
    // page before OnInitDialog; the flag stops that.
    m_switching = true;
    m_tabs->addTab(page->windowTitle());
    m_switching = false;
    m_pendingTabTexts.append(QString());
}

// An active page gets OnKillActive first, but its answer does not stop the removal. The page is
// left without a parent, so the sheet no longer deletes it and it belongs to the caller.
void CCfgPropertySheet::RemovePage(CCfgPropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    const bool wasActive = index == m_active;
    if (wasActive)
        page->OnKillActive();
    m_pages.removeAt(index);
    m_visited.remove(page);
    m_stack->removeWidget(page);
    page->setParent(nullptr);
    m_switching = true;
    m_tabs->removeTab(index);
    m_switching = false;
    if (index < m_pendingTabTexts.size())
        m_pendingTabTexts.removeAt(index);
    // Disabled pages are kept by index, so those behind the removed page move down by one:
    // removing page 1 from {1, 3} leaves {2}.
    QSet<int> disabled;
    for (int d : std::as_const(m_disabled)) {
        if (d != index)
            disabled.insert(d > index ? d - 1 : d);
    }
    m_disabled = disabled;
    if (wasActive) {
        // Without this reset, removing page 0 would make SetActivePage(0) see the same index and
        // return early, leaving the new first page unloaded. Removing the last of three pages
        // gives min(2, 1) and opens page 1.
        m_active = -1;
        if (!m_pages.isEmpty())
            SetActivePage(std::min(index, int(m_pages.size()) - 1));
    } else if (m_active > index) {
        --m_active;
    }
}

int CCfgPropertySheet::GetPageCount() const {
    return int(m_pages.size());
}

CCfgPropertyPage* CCfgPropertySheet::GetPage(int index) const {
    return index >= 0 && index < m_pages.size() ? m_pages[index] : nullptr;
}

int CCfgPropertySheet::GetPageIndex(const CCfgPropertyPage* page) const {
    return int(m_pages.indexOf(const_cast<CCfgPropertyPage*>(page)));
}

CCfgPropertyPage* CCfgPropertySheet::GetActivePage() const {
    return GetPage(m_active);
}

// Answers FALSE when the old page refuses to be left or the new one refuses to open. In the second
// case the old page has already been left, so it is activated again and reloads its controls.
BOOL CCfgPropertySheet::SetActivePage(int index) {
    CCfgPropertyPage* page = GetPage(index);
    if (!page)
        return FALSE;
    if (index == m_active)
        return TRUE;
    CCfgPropertyPage* old = GetActivePage();
    BOOL ok = TRUE;
    if (old && !old->OnKillActive()) {
        ok = FALSE;
    } else if (!page->OnSetActive()) {
        ok = FALSE;
        if (old)
            old->OnSetActive();
    } else {
        m_active = index;
        m_visited.insert(page);
        m_stack->setCurrentWidget(page);
    }
    m_switching = true;
    // Done after failures too: a click has already moved the tab, and this puts it back on the
    // page still shown.
    m_tabs->setCurrentIndex(m_active);
    m_switching = false;
    return ok;
}

BOOL CCfgPropertySheet::SetActivePage(CCfgPropertyPage* page) {
    return SetActivePage(GetPageIndex(page));
}

// Compares exact class names, so a page of a derived class is not found. With several pages of one
// class the first is chosen.
BOOL CCfgPropertySheet::SetActivePage(const QMetaObject* cls) {
    for (int i = 0; i < m_pages.size(); ++i) {
        if (qstrcmp(m_pages[i]->metaObject()->className(), cls->className()) == 0)
            return SetActivePage(i);
    }
    return FALSE;
}

int CCfgPropertySheet::DoModal() {
    m_modeless = FALSE;
    // Both mode flags must be set before OnInitDialog, because opening the first page already
    // depends on them, for its title among other things.
    m_runningModal = true;
    for (QPushButton* b : {m_ok, m_cancel, m_apply})
        b->setVisible(true);
    OnInitDialog();
    int result = exec();
    m_runningModal = false;
    return result;
}

BOOL CCfgPropertySheet::Create(QWidget* parent) {
    // Qt::Widget turns the dialog into an ordinary child of parent. Changing the parent hides a
    // widget, hence the show() below.
    setParent(parent, Qt::Widget);
    m_modeless = TRUE;
    OnInitDialog();
    show();
    return TRUE;
}

void CCfgPropertySheet::EndDialog(int result) {
    done(result);
}

// An embedded sheet ignores reject, since QDialog's own handling would hide it inside its frame.
void CCfgPropertySheet::reject() {
    if (!m_modeless)
        QDialog::reject();
}

BOOL CCfgPropertySheet::OnInitDialog() {
    for (int i = 0; i < m_pendingTabTexts.size() && i < m_tabs->count(); ++i) {
        if (!m_pendingTabTexts[i].isEmpty())
            m_tabs->setTabText(i, m_pendingTabTexts[i]);
    }
    m_pendingTabTexts.clear();
    // A start page outside the range, negative values included, falls back to page 0. A sheet
    // without pages opens with none active.
    int first = m_selectPage >= 0 && m_selectPage < GetPageCount() ? m_selectPage : 0;
    if (GetPageCount() > 0)
        SetActivePage(first);
    return TRUE;
}

// A null text stands for the document's title. A modal sheet puts its caption in front: caption
// "Setup " and text "Gate" give "Setup Gate", with " - [Offline]" added during a scan.
void CCfgPropertySheet::SetTitle(const char* text, UINT) {
    QString docTitle = hooks().documentTitle ? hooks().documentTitle(*this) : QString();
    QString part = text ? QString::fromUtf8(text) : docTitle;
    QString title = m_modeless ? part : m_caption + part;
    if (hooks().scanning && hooks().scanning())
        title += QStringLiteral(" - [Offline]");
    setWindowTitle(title);
    if (m_modeless) {
        // The nearest MDI child window takes the title as well. The search ends at the first real
        // window, so the main window keeps its own title.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
                frame->setWindowTitle(title);
                break;
            }
            if (w->isWindow())
                break;
        }
    }
}

// The mark is checked only when the user changes tabs; SetActivePage called from code still opens
// a disabled page.
void CCfgPropertySheet::EnablePage(int index, BOOL enable) {
    if (enable)
        m_disabled.remove(index);
    else
        m_disabled.insert(index);
}

void CCfgPropertySheet::EnablePage(CCfgPropertyPage* page, BOOL enable) {
    int index = GetPageIndex(page);
    if (index >= 0)
        EnablePage(index, enable);
}

void CCfgPropertySheet::SetTabText(int index, const char* text) {
    if (index < 0)
        return;
    QString t = QString::fromUtf8(text ? text : "");
    // With no texts pending the tab is renamed at once. Otherwise the list is padded with empty
    // strings up to index, and OnInitDialog skips the empty ones so that those tabs keep their
    // page titles.
    if (m_pendingTabTexts.isEmpty() && index < m_tabs->count()) {
        m_tabs->setTabText(index, t);
        return;
    }
    while (m_pendingTabTexts.size() <= index)
        m_pendingTabTexts.append(QString());
    m_pendingTabTexts[index] = t;
}

void CCfgPropertySheet::SetTabText(CCfgPropertyPage* page, const char* text) {
    SetTabText(GetPageIndex(page), text);
}

void CCfgPropertySheet::onTabClicked(int index) {
    if (m_switching || index == m_active)
        return;
    m_previousTab = m_active;
    if (m_disabled.contains(index)) {
        m_switching = true;
        m_tabs->setCurrentIndex(m_previousTab);
        m_switching = false;
        QApplication::beep();
        return;
    }
    SetActivePage(index);
}

void CCfgPropertySheet::onFocusChanged(QWidget* now) {
    if (!m_helpLine)
        return;
    CCfgPropertyPage* page = GetActivePage();
    // Focus outside the active page counts as id 0. Comparing with m_lastHelp avoids writing the
    // same help again while the focus moves between controls with equal ids.
    int id = page && now && page->isAncestorOf(now) ? Cfg::controlId(now) : 0;
    if (id == m_lastHelp || !isVisible())
        return;
    m_lastHelp = id;
    if (!page || !page->SetHelpText(UINT(id)))
        Cfg::showStatus(Cfg::helpLineText(UINT(id)));
}

// The active page is saved by OnKillActive and the others by OnApply. Pages never opened are
// passed over, as they have loaded nothing into their controls. The first page that fails is
// brought forward and the dialog stays open; OnOK runs only once all saves have succeeded.
void CCfgPropertySheet::onOk() {
    CCfgPropertyPage* active = GetActivePage();
    if (active && !active->OnKillActive())
        return;
    for (CCfgPropertyPage* page : m_pages) {
        if (page != active && m_visited.contains(page) && !page->OnApply()) {
            SetActivePage(page);
            return;
        }
    }
    for (CCfgPropertyPage* page : m_pages) {
        if (m_visited.contains(page))
            page->OnOK();
    }
    done(Cfg::IdOk);
}

void CCfgPropertySheet::onCancel() {
    if (CCfgPropertyPage* active = GetActivePage())
        active->OnCancel();
    else
        done(Cfg::IdCancel);
}

void CCfgPropertySheet::onApplyClicked() {
    m_apply->setFocus(Qt::MouseFocusReason);
    // Tells the page's OnApply that the save came from this button, even if the button could not
    // take the focus. OnApply needs this to close a modal sheet.
    m_applyPressed = true;
    if (CCfgPropertyPage* active = GetActivePage())
        active->OnCommand(Cfg::IdApplyNow, 0, m_apply);
    m_applyPressed = false;
}

bool CCfgPropertySheet::applyHasFocus() const {
    return m_apply && (m_applyPressed || m_apply->hasFocus());
}

BOOL CCfgPropertySheet::SelectByMnemonic(QChar c) {
    const QString upper = QStringLiteral("&") + c.toUpper();
    const QString lower = QStringLiteral("&") + c.toLower();
    for (int i = 0; i < m_tabs->count(); ++i) {
        QString text = m_tabs->tabText(i).left(79);
        if (text.contains(upper) || text.contains(lower)) {
            // Goes through onTabClicked like a mouse click, so a disabled page is refused with a
            // beep; the key still counts as handled.
            m_tabs->setCurrentIndex(i);
            return TRUE;
        }
    }
    return FALSE;
}

// TRUE means the key is used up and the focused control never gets it. Ctrl+Enter is left out of
// the Enter handling.
BOOL CCfgPropertySheet::PreTranslateKey(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    CCfgPropertyPage* page = GetActivePage();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        int style = Cfg::buttonStyle(focus);
        if (style == 0 || style == 1)
            return FALSE;
        // Both the low four bits and the 0x1000 bit must match: 0x1003 is clicked by Enter, while
        // a plain 3 goes on to the auto-apply test.
        if (style >= 0 && (style & 0xF) == 3 && (style & 0x1000)) {
            static_cast<QAbstractButton*>(focus)->click();
            return TRUE;
        }
        if (m_modeless && m_autoApply && page) {
            page->OnCommand(Cfg::IdApplyNow, 0, nullptr);
            return TRUE;
        }
        return FALSE;
    }
    // Used up even when no page is active, so QDialog's own Escape handling does not run. The page
    // ends the dialog with IdClose.
    if (event->key() == Qt::Key_Escape && !m_modeless) {
        if (page)
            page->OnCommand(Cfg::IdClose, 0, nullptr);
        return TRUE;
    }
    // Codes up to 32 are control characters and the space, so Alt+Space stays with the system.
    if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() && event->text()[0].unicode() > 32)
        return SelectByMnemonic(event->text()[0]);
    return FALSE;
}

bool CCfgPropertySheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees the key presses of the whole application; this test limits it to the
        // sheet and its children in the same window.
        if (w && (w == this || isAncestorOf(w)) && PreTranslateKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
