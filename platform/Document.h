#pragma once
// The document of the document/view framework: title, path, modified flag, its views, and the
// lifecycle the templates drive (new, open, save, save prompt, close). Documents are owned by their
// template's list and delete themselves when closed (m_bAutoDelete).
#include "platform/CommandRouting.h"
#include "platform/RegisteredMessage.h"

#include <QList>
#include <QString>

class QObject;
class View;
class ChildFrame;
class DocTemplate;

class Document : public CmdTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path (made absolute) and the title from its file name; addToRecent puts it on the
    // application's recent-file list.
    virtual void SetPathName(const QString& path, BOOL addToRecent = TRUE);
    virtual void ClearPathName();
    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    // Views: a view adds itself when it is given the document and removes itself when destroyed.
    void AddView(View* view);
    void RemoveView(View* view);
    const QList<View*>& views() const { return m_viewList; }
    View* GetFirstView() const { return m_viewList.isEmpty() ? nullptr : m_viewList.first(); }
    // Calls OnUpdate of every view but sender.
    void UpdateAllViews(View* sender, LPARAM hint = 0, QObject* hintObject = nullptr);
    // After a view came or went; an auto-delete document without views closes.
    virtual void OnChangedViewList();

    // Lifecycle. The base OnNewDocument and OnOpenDocument empty the document and clear the modified
    // flag; the base OnSaveDocument has nothing to write and answers FALSE (a document that saves
    // overrides it).
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const QString& path);
    virtual BOOL OnSaveDocument(const QString& path);
    // Closes every frame of the document, empties it and, with m_bAutoDelete, deletes it.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Asks whether to save a modified document. Yes saves it and answers TRUE only when the save
    // succeeded; No answers TRUE; Cancel answers FALSE.
    virtual BOOL SaveModified();
    // Whether frame may close: another frame of the document stays open, or SaveModified agrees.
    virtual BOOL CanCloseFrame(ChildFrame* frame);
    virtual void PreCloseFrame(ChildFrame* frame);
    // Saves to path; an empty path asks for a name first. replace makes the name the document's path.
    virtual BOOL DoSave(const QString& path, BOOL replace = TRUE);
    // File > Save: DoSave with the path, or asking for one when there is none.
    virtual BOOL DoFileSave();

    // Own handlers, then the template's.
    BOOL OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe = false) override;

    BOOL m_bAutoDelete = TRUE;

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    QString m_strTitle;
    QString m_strPathName;
    DocTemplate* m_pDocTemplate = nullptr;
    QList<View*> m_viewList;
    BOOL m_bModified = FALSE;

private:
    friend class DocTemplate;
    bool m_bClosing = false;
};
