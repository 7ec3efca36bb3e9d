/*
 * Ties a document to its views, template and file, and answers Save, Save As and Close. Saving
 * goes from DoFileSave or DoSave through OnSaveDocument, which a derived class must override for
 * any save to succeed, to SetPathName. Closing goes through OnCloseDocument, which destroys the
 * frames and may delete the document, so callers must not touch it afterwards. An auto-delete
 * document also closes itself when its last view leaves.
 */
#include "platform/Document.h"

#include "platform/ChildFrame.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QFileInfo>

Document::Document() {
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    onCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

Document::~Document() {
    // The pointers are cleared directly, since RemoveView would call OnChangedViewList and could
    // start closing an object already being destroyed.
    for (View* v : std::as_const(m_viewList))
        v->m_pDocument = nullptr;
    m_viewList.clear();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void Document::SetTitle(const QString& title) {
    m_strTitle = title;
    // Collected without duplicates, so a frame holding several views of this document updates its
    // title once.
    QList<ChildFrame*> frames;
    for (View* v : std::as_const(m_viewList)) {
        ChildFrame* f = v->GetParentFrame();
        if (f && !frames.contains(f))
            frames << f;
    }
    for (ChildFrame* f : frames)
        f->OnUpdateFrameTitle(TRUE);
}

void Document::SetPathName(const QString& path, BOOL addToRecent) {
    const QFileInfo info(path);
    m_strPathName = path.isEmpty() ? QString() : info.absoluteFilePath();
    // The title becomes the bare file name: "/plans/a.txt" shows as "a.txt". An empty path clears
    // the title as well, unlike ClearPathName, which keeps it.
    SetTitle(info.fileName());
    if (addToRecent && !m_strPathName.isEmpty()) {
        if (WinApp* app = WinApp::instance())
            app->AddToRecentFileList(m_strPathName);
    }
}

void Document::ClearPathName() {
    m_strPathName.clear();
}

BOOL Document::IsModified() {
    return m_bModified;
}

void Document::SetModifiedFlag(BOOL modified) {
    m_bModified = modified ? TRUE : FALSE;
}

void Document::AddView(View* view) {
    if (!view || m_viewList.contains(view))
        return;
    // A view belongs to one document at a time. If this was the other document's last view, that
    // document may close and delete itself here.
    if (view->m_pDocument && view->m_pDocument != this)
        view->m_pDocument->RemoveView(view);
    m_viewList.append(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view) {
    if (!view || !m_viewList.removeOne(view))
        return;
    view->m_pDocument = nullptr;
    // May delete this document when the last view has gone, so nothing may follow it.
    OnChangedViewList();
}

void Document::UpdateAllViews(View* sender, LPARAM hint, QObject* hintObject) {
    // A copy, because an OnUpdate override may add or remove views. A null sender means that every
    // view is told.
    const QList<View*> views = m_viewList;
    for (View* v : views) {
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
    }
}

void Document::OnChangedViewList() {
    // The closing flag keeps OnCloseDocument from being entered again while it removes the views
    // itself.
    if (m_viewList.isEmpty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

BOOL Document::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL Document::OnOpenDocument(const QString& path) {
    // Checked before DeleteContents, so a missing file or a directory leaves the present contents
    // alone. Reading the file is left to the override.
    if (!QFileInfo(path).isFile())
        return FALSE;
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL Document::OnSaveDocument(const QString&) {
    return FALSE;
}

void Document::OnCloseDocument() {
    if (m_bClosing)
        return;
    // Destroying frames can remove views and lead back here through OnChangedViewList; the flag
    // makes that second call return at once.
    m_bClosing = true;
    const BOOL autoDelete = m_bAutoDelete;
    // The frames are gathered first because destroying them can change the view list during the
    // loop.
    QList<ChildFrame*> frames;
    for (View* v : std::as_const(m_viewList)) {
        ChildFrame* f = v->GetParentFrame();
        if (f && !frames.contains(f))
            frames << f;
    }
    for (ChildFrame* f : frames) {
        PreCloseFrame(f);
        f->DestroyWindow();
    }
    // Views without a frame leave the document too.
    const QList<View*> rest = m_viewList;
    for (View* v : rest)
        RemoveView(v);
    DeleteContents();
    // A document without auto-delete survives this call, and the cleared flag lets it be used and
    // closed again.
    m_bClosing = false;
    // Must stay the last step: the destructor also takes the document off its template's list.
    if (autoDelete)
        delete this;
}

void Document::DeleteContents() {}

// TRUE means that the caller may go on, not that anything was saved: answering No also gives TRUE
// and leaves the changes unsaved. Yes gives FALSE when the name dialog is cancelled or the save
// fails, so a close stops there.
BOOL Document::SaveModified() {
    if (!IsModified())
        return TRUE;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    switch (
        messageBox(QStringLiteral("Save changes to %1?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL Document::CanCloseFrame(ChildFrame* frame) {
    for (View* v : std::as_const(m_viewList)) {
        ChildFrame* other = v->GetParentFrame();
        // While another live frame still shows the document, closing this one loses nothing, so
        // only the last frame prompts.
        if (other && other != frame && !other->isDestroyed())
            return TRUE;
    }
    return SaveModified();
}

void Document::PreCloseFrame(ChildFrame*) {}

// An empty path asks for a name, proposing the current path or else the title plus the first
// filter extension: "Plan1" with ".abc;.xyz" becomes "Plan1.abc", while "plan.ABC" stays as it is.
BOOL Document::DoSave(const QString& path, BOOL replace) {
    QString newName = path;
    if (newName.isEmpty()) {
        newName = m_strPathName;
        if (newName.isEmpty()) {
            newName = m_strTitle;
            QString ext;
            if (m_pDocTemplate && m_pDocTemplate->GetDocString(ext, DocTemplate::filterExt)) {
                ext = ext.section(QLatin1Char(';'), 0, 0);
                if (!ext.isEmpty() && !newName.endsWith(ext, Qt::CaseInsensitive))
                    newName += ext;
            }
        }
        WinApp* app = WinApp::instance();
        // Without an application there is no manager to ask for a name, and the save fails like a
        // cancelled dialog.
        if (!app || !app->docManager()->DoPromptFileName(newName, QStringLiteral("Save As"),
                                                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FALSE,
                                                         m_pDocTemplate))
            return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // With replace off the document keeps its own path and title, as for a written copy. The
    // modified flag is not touched here, so clearing it falls to the OnSaveDocument override.
    if (replace)
        SetPathName(newName);
    return TRUE;
}

BOOL Document::DoFileSave() {
    const QFileInfo info(m_strPathName);
    // An existing file that cannot be written leads to Save As. A file deleted since is simply
    // written again under its old path.
    if (m_strPathName.isEmpty() || (info.exists() && !info.isWritable()))
        return DoSave(QString());
    return DoSave(m_strPathName);
}

void Document::OnFileSave() {
    DoFileSave();
}

void Document::OnFileSaveAs() {
    DoSave(QString());
}

void Document::OnFileClose() {
    if (!SaveModified())
        return;
    // May delete this object, so it has to be the last statement.
    OnCloseDocument();
}

BOOL Document::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    // The document's own handlers come first; what they leave, including updates that asked to
    // continue, goes to the template.
    if (dispatchOwnCmdMsg(id, code, ui, probe))
        return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(id, code, ui, probe) : FALSE;
}
