#pragma once
// CCfgView: the view of a settings document. It holds one modeless settings sheet with the pages the
// document's technique calls for plus the document's own technique page, saves, copies and prints the
// settings, and keeps the main frame's current document and the live A-scan bar in step with the
// active settings window. CCfgFixedChildFrame is the fixed-size MDI frame around it, captioned with the
// document's title.
#include "CCfgDoc.h"

#include "platform/ChildFrame.h"
#include "platform/View.h"

#include <QStringList>

#include <functional>
#include <optional>

class CCfgChanPanPage;
class CCfgManipulatorPage;
class CCfgScannerPage;
class CCfgPropertyPage;
class CCfgPropertySheet;
class QPagedPaintDevice;

constexpr UINT IDD_CFG_VIEW = 10101;
constexpr UINT IDC_NO_REFRESH_FOCUS = 11662;

class CCfgView : public View {
public:
    explicit CCfgView(QWidget* parent = nullptr);
    ~CCfgView() override;

    CCfgDoc* GetDocument() const;
    CCfgPropertySheet* GetSheet() const { return m_pSheet; }
    // The channel page of a template (10217 or 12007); null when the sheet does not hold it.
    CCfgChanPanPage* GetChanPage(UINT templateId) const;
    CCfgPropertyPage* GetCustomPage() const { return m_pCustomPage; }

    // Makes the page the factory builds the custom page, appended to the sheet; FALSE (nothing added)
    // when the factory builds none.
    BOOL AddCustomPage(CCfgDoc::CustomPageFactory factory);
    // Takes the custom page off the sheet and deletes it when it is of class cls; TRUE also when there
    // is none, FALSE for a null class or another class (the page then stays).
    BOOL RemoveCustomPage(const QMetaObject* cls);
    // Enables or disables the scanner and manipulator tabs, those of them the sheet holds.
    void EnableManipulatorTab(BOOL enable);
    // The scanner page the view holds beside the manipulator page (never on the sheet) and the
    // manipulator page; null while the sheet is not built or the technique has no manipulator page.
    CCfgScannerPage* GetScannerPage() const { return m_pScannerPage; }
    CCfgManipulatorPage* GetManipulatorPage() const { return m_pManipulatorPage; }

    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;

    // File > Save: a named document is written (65020 when that fails), an unnamed one goes to this
    // view's Save As. TRUE when the file was written.
    virtual BOOL OnFileSave();
    // File > Save As: asks for a name ("Save Setup As"), then saves there. TRUE when written.
    virtual BOOL OnFileSaveAs();
    std::optional<BOOL> SaveDocumentFile() override;
    void OnEditCopy();
    // Printing through the print loop: the dialog without selection or page range, the listing cut
    // into pages at the start of the job, each page in 0.1 mm units.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(QPainter* dc, CPrintInfo* info) override;
    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override;
    void OnPrint(QPainter* dc, CPrintInfo* info) override;
    // Prints every page of the listing on device without the dialog; FALSE when nothing was printed.
    BOOL PrintTo(QPagedPaintDevice* device);

    // The Save As name filters: "Setup (*.set)" and "All files (*.*)", the extension in any letter case.
    static QStringList SaveAsFilters();
    // Every letter-case spelling of a pattern ("*.SET": "*.set" ... "*.SET"), blank-separated.
    static QString AnyCasePattern(const QString& pattern);
    // Asks for the Save As name (title, initial name, filters); FALSE when cancelled. Tests and scripted
    // runs replace it; without an operator it answers FALSE.
    using SavePrompt = std::function<bool(QString& name)>;
    static SavePrompt& savePrompt();

private:
    void buildSheet(int technique);
    void followAscanBar(BOOL activated);

    CCfgPropertySheet* m_pSheet = nullptr;
    CCfgPropertyPage* m_pCustomPage = nullptr;
    QList<CCfgPropertyPage*> m_pages;
    CCfgScannerPage* m_pScannerPage = nullptr;
    CCfgManipulatorPage* m_pManipulatorPage = nullptr;
};

class CCfgFixedChildFrame : public FixedChildFrame {
public:
    using FixedChildFrame::FixedChildFrame;
    // The plain child frame's title: the document's title.
    void OnUpdateFrameTitle(BOOL addToTitle) override { ChildFrame::OnUpdateFrameTitle(addToTitle); }
};
