/*
 * Holds the registered document templates and passes the file commands on to them: new, open, save
 * all and close all. Opening a path lets each template rate it and gives it to the best one,
 * unless a document already has that path. Dialog filters are built from the templates' document
 * strings. Registration order matters, because the first template serves OnFileNew and wins ties
 * in the rating.
 */
#include "platform/DocManager.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QFileInfo>

DocManager::~DocManager() {
    for (DocTemplate* t : m_templateList)
        delete t;
    m_templateList.clear();
}

void DocManager::AddDocTemplate(DocTemplate* tmpl) {
    // The list owns its templates and the destructor deletes each entry, so a template listed
    // twice would be deleted twice.
    if (tmpl && std::find(m_templateList.begin(), m_templateList.end(), tmpl) == m_templateList.end())
        m_templateList.push_back(tmpl);
}

Document* DocManager::OpenDocumentFile(const QString& path) {
    // An empty path stays empty because DocTemplate::OpenDocumentFile takes it as a request for a
    // new document.
    const QString full = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    DocTemplate* best = nullptr;
    Document* open = nullptr;
    DocTemplate::Confidence bestMatch = DocTemplate::noAttempt;
    for (DocTemplate* t : m_templateList) {
        Document* match = nullptr;
        const DocTemplate::Confidence c = t->MatchDocType(full, match);
        // Strictly greater, so the earlier template wins a tie: after yesAttemptForeign, a second
        // yesAttemptForeign changes nothing, while yesAttemptNative takes over.
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
        if (c == DocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // A document without a view or frame is still returned, just not activated.
        if (View* v = open->GetFirstView()) {
            if (ChildFrame* f = v->GetParentFrame())
                f->ActivateFrame(-1);
        }
        return open;
    }
    if (!best) {
        messageBox(QStringLiteral("Failed to open document."), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return best->OpenDocumentFile(full);
}

BOOL DocManager::DoPromptFileName(QString& fileName, const QString& title, DWORD flags, BOOL openFileDialog,
                                  DocTemplate* tmpl) {
    FileDialogCall call;
    // The name "Plan (*.abc)" with extensions ".abc;.xyz" becomes "Plan (*.abc *.ABC *.xyz
    // *.XYZ)". Both spellings are listed for file systems and dialogs that tell case apart. A
    // template lacking either string adds no filter.
    auto addFilter = [&call](DocTemplate* t) {
        QString name, ext;
        if (t->GetDocString(name, DocTemplate::filterName) && t->GetDocString(ext, DocTemplate::filterExt)) {
            QStringList patterns;
            for (const QString& e : ext.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                patterns << QLatin1Char('*') + e.toLower() << QLatin1Char('*') + e.toUpper();
            call.filters << QStringLiteral("%1 (%2)").arg(name.section(QLatin1String(" ("), 0, 0),
                                                          patterns.join(' '));
        }
    };
    if (tmpl)
        addFilter(tmpl);
    else
        for (DocTemplate* t : m_templateList)
            addFilter(t);
    call.filters << QStringLiteral("All files (*)");
    call.title = title;
    call.fileName = fileName;
    call.open = openFileDialog != FALSE;
    call.overwritePrompt = (flags & OFN_OVERWRITEPROMPT) != 0;
    call.mustExist = (flags & OFN_FILEMUSTEXIST) != 0;
    if (!runFileDialog(call))
        return FALSE;
    // Written only after the dialog succeeds, so a cancelled one leaves the caller's name as it
    // was.
    fileName = call.fileName;
    return TRUE;
}

void DocManager::OnFileNew() {
    if (m_templateList.empty())
        return;
    m_templateList.front()->OpenDocumentFile(QString());
}

void DocManager::OnFileOpen() {
    QString name;
    if (!DoPromptFileName(name, QStringLiteral("Open"), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    // The application's own OpenDocumentFile gets the call when there is one; the manager opens
    // the path directly only without it.
    if (WinApp* app = WinApp::instance())
        app->OpenDocumentFile(name);
    else
        OpenDocumentFile(name);
}

BOOL DocManager::SaveAllModified() {
    for (DocTemplate* t : m_templateList) {
        // A refusal means a cancelled prompt or a failed save, and the caller should stop whatever
        // it was about to do. Documents saved before that stay saved.
        if (!t->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void DocManager::CloseAllDocuments(BOOL endSession) {
    // Nothing here asks about unsaved changes; a caller that wants the prompt runs SaveAllModified
    // first.
    for (DocTemplate* t : m_templateList)
        t->CloseAllDocuments(endSession);
}

int DocManager::GetOpenDocumentCount() const {
    int n = 0;
    for (DocTemplate* t : m_templateList)
        n += t->documents().size();
    return n;
}

void DocManager::RegisterShellFileTypes(BOOL) {}

void DocManager::UnregisterShellFileTypes() {}
