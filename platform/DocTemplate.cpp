/*
 * Builds documents of one kind through three factories and keeps the list of those open.
 * OpenDocumentFile makes the document, then its frame and view, loads or initialises the content,
 * and only then updates and shows the frame. AddDocument and RemoveDocument keep the list and each
 * document's back pointer in step. Loops that may save, close or delete documents run over a copy
 * of the list, since documents can leave it meanwhile.
 */
#include "platform/DocTemplate.h"

#include "platform/ChildFrame.h"
#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

// canonicalFilePath is empty for a file that does not exist, so the cleaned absolute path stands
// in: "/a/../b.txt" equals "/b.txt" even before the file is there. An empty path matches nothing,
// which keeps untitled documents from being taken for each other.
bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    auto canon = [](const QString& p) {
        const QFileInfo info(p);
        const QString c = info.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    return canon(a) == canon(b);
}

DocTemplate::DocTemplate(UINT resourceId, const QString& docString, DocFactory newDoc, FrameFactory newFrame,
                         ViewFactory newView)
    : m_nIDResource(resourceId), m_strDocStrings(docString), m_newDoc(std::move(newDoc)),
      m_newFrame(std::move(newFrame)), m_newView(std::move(newView)) {}

DocTemplate::~DocTemplate() {
    const QList<Document*> docs = m_docList;
    for (Document* d : docs) {
        // Cleared before the delete, so that the document's destructor does not call back into
        // this half-destroyed template. Documents without auto-delete are only detached and live
        // on.
        d->m_pDocTemplate = nullptr;
        m_docList.removeOne(d);
        if (d->m_bAutoDelete) {
            d->m_bClosing = true; // frames are going with the main window
            delete d;
        }
    }
}

BOOL DocTemplate::GetDocString(QString& out, DocStringIndex index) const {
    // The enum values are the field positions: "Title\nPlan\n\nPlans" gives "Plan" for docName and
    // an empty string, hence FALSE, for fileNewName. The output is overwritten in both cases.
    out = m_strDocStrings.section(QLatin1Char('\n'), index, index);
    return out.isEmpty() ? FALSE : TRUE;
}

QString DocTemplate::docString(DocStringIndex index) const {
    QString s;
    GetDocString(s, index);
    return s;
}

void DocTemplate::AddDocument(Document* doc) {
    if (!doc || m_docList.contains(doc))
        return;
    // The old template must let go first, because its RemoveDocument clears the back pointer that
    // is set below.
    if (doc->m_pDocTemplate && doc->m_pDocTemplate != this)
        doc->m_pDocTemplate->RemoveDocument(doc);
    m_docList.append(doc);
    doc->m_pDocTemplate = this;
}

void DocTemplate::RemoveDocument(Document* doc) {
    if (!doc || !m_docList.removeOne(doc))
        return;
    doc->m_pDocTemplate = nullptr;
}

Document* DocTemplate::CreateNewDocument() {
    Document* doc = m_newDoc ? m_newDoc() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

ChildFrame* DocTemplate::CreateNewFrame(Document* doc, ChildFrame*) {
    if (!m_newFrame || !m_newView)
        return nullptr;
    ChildFrame* frame = m_newFrame();
    if (!frame)
        return nullptr;
    View* view = m_newView();
    // Only the frame is cleaned up here; the document stays with the caller, who must dispose of
    // it.
    if (!view) {
        delete frame;
        return nullptr;
    }
    frame->setView(view);
    if (doc)
        view->setDocument(doc);
    // Without an application, or when its main window is not a MainFrame, the frame is returned
    // without being placed in a main frame.
    WinApp* app = WinApp::instance();
    if (auto* main = dynamic_cast<MainFrame*>(app ? app->m_pMainWnd : nullptr))
        main->addChildFrame(frame);
    frame->OnUpdateFrameTitle(TRUE);
    return frame;
}

void DocTemplate::InitialUpdateFrame(ChildFrame* frame, Document*, BOOL makeVisible) {
    if (!frame)
        return;
    if (View* v = frame->GetActiveView())
        v->OnInitialUpdate();
    frame->OnUpdateFrameTitle(TRUE);
    if (makeVisible)
        frame->ActivateFrame(-1);
}

Document* DocTemplate::OpenDocumentFile(const QString& path, BOOL makeVisible) {
    Document* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // The document stays alive while a failed frame or open is cleaned up.
    const BOOL autoDelete = doc->m_bAutoDelete;
    // With auto-delete on, the last view leaving would make OnChangedViewList close and delete the
    // document, and the explicit delete below would hit freed memory. The failure branch further
    // down switches it off for the same reason.
    doc->m_bAutoDelete = FALSE;
    ChildFrame* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    BOOL ok;
    if (path.isEmpty()) {
        // The title is set before OnNewDocument, so an override can still replace it.
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        // Stored only after a successful load, so a file that failed to open is not recorded here
        // as the document's path.
        if (ok)
            doc->SetPathName(path);
    }
    if (!ok) {
        doc->m_bAutoDelete = FALSE;
        frame->DestroyWindow();
        delete doc;
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// For ".abc;.xyz", "/tmp/plan.v2.ABC" is cut at its last dot to ".ABC" and rates yesAttemptNative;
// "/tmp/plan" rates yesAttemptForeign. The extensions must carry their dot. As no answer is lower
// than that, this template accepts every path it is asked about.
DocTemplate::Confidence DocTemplate::MatchDocType(const QString& path, Document*& match) {
    match = nullptr;
    for (Document* d : std::as_const(m_docList)) {
        if (samePath(d->GetPathName(), path)) {
            match = d;
            return yesAlreadyOpen;
        }
    }
    QString exts;
    if (GetDocString(exts, filterExt)) {
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString tail = path.mid(dot);
            for (const QString& e : exts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (tail.compare(e.trimmed(), Qt::CaseInsensitive) == 0)
                    return yesAttemptNative;
            }
        }
    }
    return yesAttemptForeign;
}

void DocTemplate::SetDefaultTitle(Document* doc) {
    QString name;
    // The name "Plan" gives "Plan1", then "Plan2". The counter never goes back, so closing a
    // document does not free its number, and the plain "Untitled" leaves it alone.
    if (GetDocString(name, docName))
        name += QString::number(++m_nUntitledCount);
    else
        name = QStringLiteral("Untitled");
    doc->SetTitle(name);
}

BOOL DocTemplate::SaveAllModified() {
    const QList<Document*> docs = m_docList;
    for (Document* d : docs) {
        // Saving an earlier document may have closed this one. The list is checked by pointer
        // value before d is dereferenced.
        if (m_docList.contains(d) && !d->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void DocTemplate::CloseAllDocuments(BOOL) {
    const QList<Document*> docs = m_docList;
    for (Document* d : docs) {
        // Closing one document can take others with it, so each is looked up again before use.
        if (m_docList.contains(d))
            d->OnCloseDocument();
    }
}
