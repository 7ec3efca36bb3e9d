/*
 * Builds the settings sheet for a document's technique and connects it to the main frame, the
 * set-up file and the printer. OnInitialUpdate reads the technique from the document's context,
 * has buildSheet fill the sheet, then sizes the frame around it. The constructor installs the
 * hooks first, since pages and sheets reach their document through them. Activation hands the
 * document to the main frame before it refreshes the active page and the A-scan bar. A save
 * without a path passes to Save As, which sets one and comes back to the same save routine.
 */
#include "CCfgView.h"

#include "CCfgApp.h"
#include "CCfgMainFrame.h"
#include "CCfgPropertyPage.h"
#include "CCfgPropertySheet.h"
#include "CCfgViewPages.h"

#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CfgWindow.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgDacPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgReportPage.h"
#include "setora/pages/CCfgScannerPage.h"
#include "setora/pages/CCfgSummaryPage.h"
#include "setora/pages/CCfgSystemPage.h"
#include "setora/pages/CCfgTofdColourPage.h"
#include "setora/pages/CCfgWeldOverlayPage.h"

#include "outside/vunlib/VunToolbar.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"

#include <QApplication>
#include <QMdiArea>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The message pane and the Caps Lock, Num Lock and Scroll Lock indicators.
const UINT kPanes[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Starts at w itself and climbs the parent chain, so it answers null for a widget that is not yet
// placed inside a view. CCfgView declares no Q_OBJECT, which is why the test is dynamic_cast and
// not qobject_cast.
CCfgView* enclosingView(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* view = dynamic_cast<const CCfgView*>(p))
            return const_cast<CCfgView*>(view);
    }
    return nullptr;
}

// The pages and sheets inside a settings view edit its document; others the active document.
void installPageHooks() {
    auto& page = CCfgPropertyPage::hooks();
    // Each hook is filled only while empty: one installed earlier stays in force, and constructing
    // a second view changes nothing.
    if (!page.document) {
        page.document = [](const CCfgPropertyPage& p) -> CCfgDoc* {
            if (CCfgView* view = enclosingView(&p))
                return view->GetDocument();
            return dynamic_cast<CCfgDoc*>(CCfgApp::GetActiveDoc());
        };
    }
    if (!page.context)
        page.context = [](CCfgDoc* doc) { return doc->GetUTContext(); };
    if (!page.caps)
        page.caps = [](CCfgDoc* doc) { return doc->GetUTCaps(); };
    auto& sheet = CCfgPropertySheet::hooks();
    if (!sheet.documentTitle) {
        // Unlike the page hook there is no fallback to the active document: a sheet outside a
        // settings view gets an empty title.
        sheet.documentTitle = [](const CCfgPropertySheet& s) -> QString {
            CCfgView* view = enclosingView(&s);
            CCfgDoc* doc = view ? view->GetDocument() : nullptr;
            return doc ? doc->GetTitle() : QString();
        };
    }
}

// "Setup (*.set)|*.SET|All files (*.*)|*.*||": the description and the pattern of each filter.
const char* const kSaveAsFilter = "Setup (*.set)|*.SET|All files (*.*)|*.*||";

} // namespace

CCfgView::SavePrompt& CCfgView::savePrompt() {
    static SavePrompt prompt = [](QString& name) {
        FileDialogCall call;
        call.title = QStringLiteral("Save Setup As");
        call.fileName = name;
        call.filters = SaveAsFilters();
        call.defaultSuffix = QStringLiteral("set");
        call.overwritePrompt = true;
        // The name is written only after the dialog was accepted, so a cancel leaves the caller's
        // text as it was.
        if (!runFileDialog(call))
            return false;
        name = call.fileName;
        return true;
    };
    return prompt;
}

// Extends every spelling so far by the next character, in both cases where they differ, so each
// letter doubles the list. "*.SET" stays at one spelling through "*." and then grows to 2, 4 and
// 8, from "*.set" to "*.SET". Keep patterns short for that reason.
QString CCfgView::AnyCasePattern(const QString& pattern) {
    QStringList spellings{QString()};
    for (QChar c : pattern) {
        QStringList next;
        const QChar lower = c.toLower(), upper = c.toUpper();
        for (const QString& s : spellings) {
            next << s + lower;
            if (upper != lower)
                next << s + upper;
        }
        spellings = next;
    }
    return spellings.join(QLatin1Char(' '));
}

QStringList CCfgView::SaveAsFilters() {
    // Skipping empty parts drops the closing "||" and leaves four parts, which the loop takes in
    // pairs of description and pattern.
    const QStringList parts = QString::fromLatin1(kSaveAsFilter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const int open = description.indexOf(QLatin1Char('('));
        if (open > 0)
            description = description.left(open).trimmed();
        // "*" also matches names without a dot. The bracketed text of the description is cut off
        // above because the pattern is put in brackets again: "Setup (*.set)" becomes "Setup
        // (*.set *.seT ... *.SET)".
        const QString pattern =
            parts[i + 1] == QLatin1String("*.*") ? QStringLiteral("*") : AnyCasePattern(parts[i + 1]);
        filters << QStringLiteral("%1 (%2)").arg(description, pattern);
    }
    return filters;
}

CCfgView::CCfgView(QWidget* parent) : View(parent) {
    installPageHooks();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the view to the layout's size hint, so its size follows the sheet and cannot be
    // dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    onCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(FALSE); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(TRUE); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CCfgView::~CCfgView() {
    // The main frame must let go of the document while this view still exists, but only if it is
    // this view's document; another window's current document stays.
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        if (GetDocument() && frame->GetCurrentDoc() == GetDocument())
            frame->OnDocChange(nullptr);
    }
    delete m_pSheet; // with its pages, the custom page among them
    // The scanner page was never added to the sheet, so deleting the sheet does not reach it.
    delete m_pScannerPage;
}

// Null when there is no document or it is of another type, hence the null checks in the callers.
CCfgDoc* CCfgView::GetDocument() const {
    return dynamic_cast<CCfgDoc*>(View::GetDocument());
}

// Searches the pages that buildSheet created; the custom page is not in m_pages and is not found
// here.
CCfgChanPanPage* CCfgView::GetChanPage(UINT templateId) const {
    for (CCfgPropertyPage* page : m_pages) {
        auto* chan = qobject_cast<CCfgChanPanPage*>(page);
        if (chan && chan->templateId() == templateId)
            return chan;
    }
    return nullptr;
}

BOOL CCfgView::AddCustomPage(CCfgDoc::CustomPageFactory factory) {
    CCfgPropertyPage* page = factory ? factory() : nullptr;
    if (!page || !m_pSheet)
        return FALSE;
    m_pCustomPage = page;
    m_pSheet->AddPage(page);
    return TRUE;
}

BOOL CCfgView::RemoveCustomPage(const QMetaObject* cls) {
    if (!m_pCustomPage)
        return TRUE;
    // Compares exact class names, so naming a base class of the custom page does not remove it.
    if (!cls || qstrcmp(m_pCustomPage->metaObject()->className(), cls->className()) != 0)
        return FALSE;
    // Off the sheet first, so that the sheet holds no pointer to a deleted page.
    if (m_pSheet)
        m_pSheet->RemovePage(m_pCustomPage);
    delete m_pCustomPage;
    m_pCustomPage = nullptr;
    return TRUE;
}

void CCfgView::EnableManipulatorTab(BOOL enable) {
    if (!m_pSheet)
        return;
    for (CCfgPropertyPage* page : {static_cast<CCfgPropertyPage*>(m_pScannerPage),
                                   static_cast<CCfgPropertyPage*>(m_pManipulatorPage)}) {
        // The scanner page has no index on the sheet and is skipped here; in practice only the
        // manipulator tab changes.
        if (page && m_pSheet->GetPageIndex(page) >= 0)
            m_pSheet->EnablePage(page, enable);
    }
}

void CCfgView::buildSheet(int technique) {
    using CCfgViewPages::Page;
    m_pSheet = new CCfgPropertySheet(QString(), this, 0);
    // Held beside the manipulator page, inside the view so that it edits the view's document; the
    // sheet never shows it.
    m_pScannerPage = new CCfgScannerPage(this);
    m_pScannerPage->hide();
    // Tab order is the order of this list, with the custom page added after the loop and therefore
    // last.
    for (Page kind : CCfgViewPages::pagesFor(technique)) {
        CCfgPropertyPage* page = CCfgViewPages::createPage(kind);
        if (kind == Page::Manipulator)
            m_pManipulatorPage = dynamic_cast<CCfgManipulatorPage*>(page);
        if (page) {
            m_pSheet->AddPage(page);
            m_pages << page;
        }
    }
    if (m_pManipulatorPage) {
        EnableManipulatorTab(TRUE);
        if (CCfgViewPages::renamesManipulatorTab(technique))
            m_pSheet->SetTabText(m_pManipulatorPage, "Manipulator");
    }
    if (CCfgDoc* doc = GetDocument()) {
        if (CCfgDoc::CustomPageFactory factory = doc->GetCustomPage())
            AddCustomPage(factory);
    }
}

void CCfgView::OnInitialUpdate() {
    View::OnInitialUpdate();
    CCfgDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    // The pages must be on the sheet before Create, and the sheet in the layout before adjustSize,
    // because the frame is then fitted to the resulting view size.
    buildSheet(int(context->GetTechnique()));

    m_pSheet->Create(this);
    layout()->addWidget(m_pSheet);
    m_pSheet->move(0, 0);
    m_pSheet->show();
    adjustSize();
    if (auto* frame = dynamic_cast<FixedChildFrame*>(GetParentFrame())) {
        frame->fitToView();
        // Keeps the horizontal position and moves the frame to the top of the MDI area.
        if (frame->mdiArea())
            frame->move(frame->x(), 0);
    }

    CCfgMainFrame* main = CCfgMainFrame::GetMainFrame();
    // Loads the A-scan gate of the first channel into the bar's edits. It is skipped during a scan
    // and for a context without channels, where index 0 would name no channel.
    if (main && !main->GetScanningFlag() && context->GetNumChannels() > 0) {
        UTFn7* first = context->GetChannel(context->GetChannelID(0));
        const CUTGate* ascan = first ? first->GetGate(kGateAscan) : nullptr;
        CAscanDlgBar* bar = main->GetAscanDlgBar();
        if (ascan && bar) {
            if (bar->GetStartEdit())
                bar->GetStartEdit()->Set(ascan->GetGateStart());
            if (bar->GetWidthEdit())
                bar->GetWidthEdit()->Set(ascan->GetGateWidth());
            bar->OnDocChange();
        }
    }

    CCfgApp* app = CCfgApp::GetApp();
    if (app && app->IsImportingSettings()) {
        // The title is read before it is replaced: "Plate" becomes "Setup for Plate". Resetting
        // the flag makes this apply to one view per import.
        const QString previous = doc->GetTitle();
        doc->ClearPathName();
        doc->SetTitle(QStringLiteral("Setup for %1").arg(previous));
        app->SetImportingSettings(FALSE);
    }
}

void CCfgView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    View::OnActivateView(activate, activateView, deactiveView);
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    CCfgDoc* doc = GetDocument();
    // Both flags are false when the notice concerns another view; then nothing below runs.
    const BOOL activated = activate && activateView == this;
    const BOOL deactivated = !activate && deactiveView == this;
    if (activated) {
        // During a scan the frame keeps the document it has; it takes this one only if it has
        // none. Outside a scan it changes whenever the documents differ.
        if (frame && (!frame->GetScanningFlag() || !frame->GetCurrentDoc()) && frame->GetCurrentDoc() != doc)
            frame->OnDocChange(doc);
        if (frame)
            frame->SetIndicators(kPanes, 4);
        if (m_pSheet) {
            m_pSheet->SetTitle(nullptr);
            CCfgPropertyPage* page = m_pSheet->GetActivePage();
            QWidget* focus = QApplication::focusWidget();
            // Reloads the page for the current document, except while the control with this id has
            // the focus.
            if (page && !(focus && Cfg::controlId(focus) == int(IDC_NO_REFRESH_FOCUS)))
                page->OnSetActive();
        }
        VunSelectToolbar(this);
    } else if (deactivated && frame) {
        frame->OnDocChange(nullptr);
    }
    if (activated || deactivated)
        followAscanBar(activated);
}

void CCfgView::followAscanBar(BOOL activated) {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    CCfgApp* app = CCfgApp::GetApp();
    // A running scan keeps its bar and timer untouched, whichever window is activated.
    if (!app || !frame || frame->GetScanningFlag())
        return;
    // The live A-scan shows only with the instrument.
    if (activated && !frame->IsAscanBarVisible() && app->GetHw(0)) {
        frame->OnCmdMsg(ID_VIEW_ASCAN_BAR, CN_COMMAND, nullptr);
        // Showing the bar takes space from the MDI area, so a maximized or minimized child is put
        // back to its normal size.
        if (ChildFrame* child = GetParentFrame())
            child->MDIRestore();
    } else if (activated && frame->GetLiveTimerId() == 0) {
        // The bar shows but its live A-scan stopped (a tick found no set-up while another window was
        // active): a settings window shows live traces of its set-up.
        frame->StartLiveAscan(FALSE);
    } else if (!activated && frame->IsAscanBarVisible() && frame->GetAscanDlgBar()) {
        frame->GetAscanDlgBar()->update();
    }
}

BOOL CCfgView::OnFileSave() {
    CCfgDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    const QString path = doc->GetPathName();
    // The qualified call stays in this class even if a derived view overrides Save As.
    if (path.isEmpty())
        return CCfgView::OnFileSaveAs();
    // On failure the modified flag and the path remain unchanged, so the document still counts as
    // unsaved.
    if (!doc->SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Unmodified before the path titles the window, so the caption carries no change mark.
    doc->SetModifiedFlag(FALSE);
    doc->SetPathName(path, TRUE);
    if (m_pSheet)
        m_pSheet->SetTitle(nullptr);
    return TRUE;
}

BOOL CCfgView::OnFileSaveAs() {
    CCfgDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    QString name = doc->GetTitle();
    // The change mark of a modified document's title is no part of the name.
    if (name.endsWith(QLatin1Char('*')))
        name.chop(1);
    if (!savePrompt()(name))
        return FALSE;
    // The path has to be set first, because OnFileSave takes its target from the document and
    // would otherwise ask again.
    doc->SetPathName(name, FALSE);
    return CCfgView::OnFileSave();
}

// Calls the virtual OnFileSave, so an override takes part; the optional always holds a value.
std::optional<BOOL> CCfgView::SaveDocumentFile() {
    return OnFileSave();
}

void CCfgView::OnEditCopy() {
    if (CCfgDoc* doc = GetDocument())
        doc->CopySettingsToClipboard(this);
}

namespace {

CCfgDocPrint::PageRect pageRectOf(const WinRect& r) {
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

} // namespace

BOOL CCfgView::OnPreparePrinting(CPrintInfo* info) {
    // The flags must be set before DoPreparePrinting, which works from this info.
    info->m_pd.Flags |= PD_NOSELECTION | PD_NOPAGENUMS;
    return DoPreparePrinting(info);
}

void CCfgView::OnBeginPrinting(QPainter* dc, CPrintInfo* info) {
    View::OnBeginPrinting(dc, info);
    CCfgDoc* doc = GetDocument();
    if (!doc || !dc || !info)
        return;
    // The map mode comes before LogicalPageRect, so that the rectangle is in 0.1 mm: a page 210 mm
    // wide measures 2100 units.
    SetMapMode(dc, MM_LOMETRIC);
    int pages = 0;
    doc->PrintReport(*dc, pageRectOf(LogicalPageRect(*dc)), 0, &pages);
    // The count comes back through pages; at least one page is announced even for an empty
    // listing.
    info->SetMaxPage(UINT(std::max(pages, 1)));
}

void CCfgView::OnPrepareDC(QPainter* dc, CPrintInfo* info) {
    View::OnPrepareDC(dc, info);
    // Set again here so that each page is drawn in the units the listing was measured in.
    if (info)
        SetMapMode(dc, MM_LOMETRIC);
}

void CCfgView::OnPrint(QPainter* dc, CPrintInfo* info) {
    if (CCfgDoc* doc = GetDocument())
        doc->PrintReport(*dc, pageRectOf(info->m_rectDraw), int(info->m_nCurPage));
}

BOOL CCfgView::PrintTo(QPagedPaintDevice* device) {
    if (!GetDocument() || !device)
        return FALSE;
    CPrintInfo info;
    info.m_bDirect = TRUE;
    QPainter painter;
    if (!painter.begin(device))
        return FALSE;
    // The loop calls back into this view's printing overrides, so the output follows the same path
    // as File > Print. A count of zero gives FALSE.
    const int printed = printloop::printPages(*this, info, painter, *device);
    painter.end();
    return printed > 0 ? TRUE : FALSE;
}
