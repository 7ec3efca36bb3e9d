#pragma once
// A document template: one kind of document with its frame and view classes, its document string
// (window title, document name, new-file name, filter name, filter extension, file-type id and
// name, separated by line feeds) and the list of its open documents. It creates documents with
// their frames, and rates how well it suits a path (MatchDocType).
#include "platform/CommandRouting.h"

#include <QList>
#include <QString>

#include <functional>

class Document;
class ChildFrame;
class View;

class DocTemplate : public CmdTarget {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };
    using DocFactory = std::function<Document*()>;
    using FrameFactory = std::function<ChildFrame*()>;
    using ViewFactory = std::function<View*()>;

    DocTemplate(UINT resourceId, const QString& docString, DocFactory newDoc, FrameFactory newFrame,
                ViewFactory newView);
    // Deletes the documents still open.
    ~DocTemplate() override;
    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    template <class D, class F, class V>
    static DocTemplate* create(UINT resourceId, const QString& docString) {
        return new DocTemplate(
            resourceId, docString, [] { return new D; }, [] { return new F; }, [] { return new V; });
    }

    UINT GetResourceId() const { return m_nIDResource; }
    // One field of the document string; FALSE when it is empty or missing.
    BOOL GetDocString(QString& out, DocStringIndex index) const;
    QString docString(DocStringIndex index) const;
    void setDocString(const QString& docString) { m_strDocStrings = docString; }

    const QList<Document*>& documents() const { return m_docList; }
    virtual void AddDocument(Document* doc);
    virtual void RemoveDocument(Document* doc);

    virtual Document* CreateNewDocument();
    // A new frame with its view for doc, placed in the main frame's MDI area; null on failure.
    virtual ChildFrame* CreateNewFrame(Document* doc, ChildFrame* other);
    // The views' OnInitialUpdate, then, when makeVisible, the frame is activated (shown).
    virtual void InitialUpdateFrame(ChildFrame* frame, Document* doc, BOOL makeVisible = TRUE);
    // An empty path makes a new document (OnNewDocument), another path opens it (OnOpenDocument).
    // Null when the document could not be made; nothing of it stays open then.
    virtual Document* OpenDocumentFile(const QString& path, BOOL makeVisible = TRUE);
    // yesAlreadyOpen (match set) when a document of this template has the path, yesAttemptNative when
    // the path ends in one of the filter extensions (";"-separated), else yesAttemptForeign.
    virtual Confidence MatchDocType(const QString& path, Document*& match);
    // The document name followed by a number counting the untitled documents, or "Untitled".
    virtual void SetDefaultTitle(Document* doc);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);

private:
    UINT m_nIDResource;
    QString m_strDocStrings;
    DocFactory m_newDoc;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    QList<Document*> m_docList;
    UINT m_nUntitledCount = 0;
};

// Whether two paths name the same file (absolute, cleaned, resolved links when the file exists).
bool samePath(const QString& a, const QString& b);
