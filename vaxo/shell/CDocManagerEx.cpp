/*
 * Joins file recognition, template choice and the file dialogs around one list of plug-in objects
 * that the manager owns. Opening, template lookup and prompting start with LoadFileObjects, which
 * does nothing once the list is filled. A path is then stripped of quotes, given to the file
 * objects for recognition and matched to a template by technique or extension, while a document
 * already open under that path wins over both. Recognition and save dialogs both overwrite the
 * current file object, so it reflects whichever ran last. Documents share the plug-in objects by
 * raw pointer, so unloading has to detach them first.
 */
#include "shell/CDocManagerEx.h"

#include "shell/CDocManagerExRules.h"
#include "shell/CVAXODoc.h"
#include "shell/CVAXODocTemplate.h"

#include "parsova/CFileObject.h"
#include "parsova/FileObjectModules.h"
#include "platform/PluginLoader.h"
#include "parsova/FileRecognition.h"
#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "setora/framework/CCfgApp.h"

#include <QFileInfo>

namespace {

StringTableRegistrar g_strings{{IDS_FILE_FORMAT_LIB_ERROR,
                                "File-Format Library Error!\n\nThe library %1 could not be found or is "
                                "corrupted\n\nDo you want to continue loading the remaining libraries ?"},
                               {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
                               {AFX_IDS_ALLFILTER, "All Files (*.*)"}};

const QString kSettings = QStringLiteral("Settings");
const QString kImport = QStringLiteral("Import");

// The file-type id shell registration associates extensions with: the first template's.
QString firstTemplateFileTypeId() {
    WinApp* app = WinApp::instance();
    if (!app || app->docTemplates().empty())
        return {};
    return app->docTemplates().front()->docString(DocTemplate::regFileTypeId);
}

// A template's dialog filter: its filter name with the patterns of its extensions.
QString templateFilter(const DocTemplate* t) {
    const QString name = t->docString(DocTemplate::filterName);
    const QString ext = t->docString(DocTemplate::filterExt);
    // A template lacking either string gives an empty filter, which DialogFilters leaves out.
    if (name.isEmpty() || ext.isEmpty())
        return {};
    QStringList patterns;
    // Both spellings are listed for dialogs that match case: ".abc;.xyz" becomes "*.abc *.ABC
    // *.xyz *.XYZ".
    for (const QString& e : ext.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << QLatin1Char('*') + e.trimmed().toLower() << QLatin1Char('*') + e.trimmed().toUpper();
    // The name is cut at its first " (", so "Scan (*.abc)" does not show its patterns twice.
    return QStringLiteral("%1 (%2)").arg(name.section(QLatin1String(" ("), 0, 0), patterns.join(' '));
}

} // namespace

CDocManagerEx::CDocManagerEx() {
    // The function is handed over, not its result, so the first template is looked up at the time
    // of the call.
    CFileObject::setFileTypeIdProvider(&firstTemplateFileTypeId);
}

CDocManagerEx::~CDocManagerEx() {
    // Runs while the base class still holds the template list, which DeleteFileObjects walks to
    // reach the documents.
    DeleteFileObjects();
}

CDocManagerEx* CDocManagerEx::GetDocManager() {
    WinApp* app = WinApp::instance();
    return app ? dynamic_cast<CDocManagerEx*>(app->docManager()) : nullptr;
}

BOOL CDocManagerEx::LoadFileObjects(BOOL report) {
    // A list still empty after an earlier call, because nothing was named or nothing could be
    // loaded, is tried again.
    if (!m_FileObjects.isEmpty())
        return TRUE;
    // Started afresh instead of extended, so a reload keeps no extensions of plug-ins that were
    // deleted.
    m_strImportExts = docmanager::importExtensionsStart(
        m_templateList.empty() ? QString() : m_templateList.front()->docString(DocTemplate::filterExt));
    BOOL result = TRUE;
    const QString folder = PluginLoader::pluginDir();
    for (const QString& name : docmanager::splitImportNames(Profile::getString(kSettings, kImport))) {
        CFileObject* object = parsova::createFileObject(folder, name);
        if (object) {
            object->FFFn9(name.toUtf8().constData());
            m_FileObjects.append(object);
            docmanager::appendImportExtensions(m_strImportExts, object->FFFn7());
            continue;
        }
        // Silent loading notes the failure and goes on with the next name.
        if (!report) {
            result = FALSE;
            continue;
        }
        const QString text = loadString(IDS_FILE_FORMAT_LIB_ERROR).replace(QLatin1String("%1"), name);
        // Cancel keeps the plug-ins loaded so far; if there are any, a later call returns TRUE
        // without trying the rest.
        if (messageBox(text, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
            return FALSE;
    }
    return result;
}

void CDocManagerEx::DeleteFileObjects() {
    // The current object may also be the program's own, a member that is not deleted here, so it
    // is cleared only when it is in the list.
    if (m_FileObjects.contains(m_pCurFileObject))
        m_pCurFileObject = nullptr;
    // Open documents keep no pointer to an object that goes.
    for (const DocTemplate* t : m_templateList) {
        for (Document* d : t->documents()) {
            auto* doc = dynamic_cast<CVAXODoc*>(d);
            if (doc && m_FileObjects.contains(doc->GetFileObject()))
                doc->SetFileObject(nullptr);
        }
    }
    // Deleting comes after the detaching above, because contains() needs the filled list and the
    // documents must not be left with freed objects. Clearing the list lets the next
    // LoadFileObjects load again.
    for (CFileObject* object : std::as_const(m_FileObjects))
        delete object;
    m_FileObjects.clear();
}

BOOL CDocManagerEx::ScanFileFormatLibraries(BOOL report) {
    const QStringList names = parsova::discoverFileObjectModules(PluginLoader::pluginDir());
    Profile::writeString(kSettings, kImport, names.join(QLatin1Char(',')));
    // LoadFileObjects reads its names from the profile and returns at once while the list is
    // filled, so both the write and this deletion must come before it.
    DeleteFileObjects();
    return LoadFileObjects(report);
}

CFileObject* CDocManagerEx::FindFileObject(const QString& path, DocTemplate** tmpl) {
    const QByteArray name = QFile::encodeName(path);
    CFileObject* object = parsova::recogniseFile(m_NativeObject, m_FileObjects, name.constData());
    // Stored even when null, so a file that nothing recognises also clears the previous choice.
    m_pCurFileObject = object;
    if (!object || !tmpl)
        return object;
    QList<int32_t> masks;
    // One mask per template in list order, so the index found below fits m_templateList directly.
    for (const DocTemplate* t : m_templateList)
        masks << CVAXODocTemplate::MaskOf(t);
    const int index = docmanager::templateForTechnique(masks, int(object->GetTechnique()));
    *tmpl = index >= 0 ? m_templateList[size_t(index)] : nullptr;
    return object;
}

int CDocManagerEx::MatchDocTemplate(DocTemplate* tmpl, const QString& path, Document*& doc) {
    doc = nullptr;
    for (Document* d : tmpl->documents()) {
        if (samePath(d->GetPathName(), path)) {
            doc = d;
            return 5;
        }
    }
    const QString exts = tmpl->docString(DocTemplate::filterExt);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (!exts.isEmpty() && dot >= 0) {
        // The tail keeps its dot, as the filter extensions must: "/data/a.ABC" gives ".ABC", which
        // equals ".abc" here.
        const QString tail = path.mid(dot);
        for (const QString& e : exts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (tail.compare(e, Qt::CaseInsensitive) == 0)
                return 4;
        }
    }
    // The lowest grade still beats BestTemplate's starting 0, so a file with an unknown extension
    // falls to the first template in the list.
    return 3;
}

DocTemplate* CDocManagerEx::BestTemplate(const QString& path, Document*& open, CFileObject*& fileObject) {
    open = nullptr;
    DocTemplate* byTechnique = nullptr;
    fileObject = FindFileObject(path, &byTechnique);
    DocTemplate* best = nullptr;
    int confidence = 0;
    // A technique match enters with the grade of an extension match. As a later template must be
    // strictly better, only an open document (5) can displace it.
    if (fileObject && byTechnique) {
        best = byTechnique;
        confidence = 4;
    }
    for (DocTemplate* t : m_templateList) {
        Document* doc = nullptr;
        const int c = MatchDocTemplate(t, path, doc);
        // Equal grades keep the earlier template: without a technique match, grades 3, 4, 4 choose
        // the second template.
        if (c > confidence) {
            confidence = c;
            best = t;
        }
        if (c == 5) {
            open = doc;
            break;
        }
    }
    return best;
}

// Opens no document, yet it may load the plug-ins, and the recognition inside BestTemplate
// replaces the current file object.
DocTemplate* CDocManagerEx::FindTemplateForFile(const QString& path) {
    LoadFileObjects(FALSE);
    Document* open = nullptr;
    CFileObject* object = nullptr;
    return BestTemplate(docmanager::cleanOpenPath(path), open, object);
}

Document* CDocManagerEx::OpenDocumentFile(const QString& path) {
    LoadFileObjects(FALSE);
    // The absolute path serves both the comparison with open documents and the opening itself.
    const QString full = docmanager::cleanOpenPath(path);
    Document* open = nullptr;
    CFileObject* object = nullptr;
    DocTemplate* best = BestTemplate(full, open, object);
    // An open document is returned without reading the file again, even when it has no view or
    // frame to activate.
    if (open) {
        if (View* v = open->GetFirstView()) {
            if (ChildFrame* frame = v->GetParentFrame()) {
                frame->ActivateFrame(-1);
                WinApp* app = WinApp::instance();
                // The child frame is activated first, then the main window around it, unless both
                // are the same widget.
                if (QWidget* main = app ? app->GetMainWnd() : nullptr; main && main != frame) {
                    main->show();
                    main->activateWindow();
                }
            }
        }
        return open;
    }
    // Overrides the choice made by technique or extension; without a settings template that choice
    // stands.
    if (object && object->IsSettingsOnly()) {
        if (CCfgApp* app = CCfgApp::GetApp(); app && app->GetSettingsTemplate())
            best = app->GetSettingsTemplate();
    }
    if (!best) {
        messageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return best->OpenDocumentFile(full, TRUE);
}

BOOL CDocManagerEx::IsImportExtension(const QString& path) const {
    return docmanager::isImportExtension(m_strImportExts, path) ? TRUE : FALSE;
}

CFileObject* CDocManagerEx::FindFileObjectByName(const QString& name) const {
    CFileObject* found = nullptr;
    for (CFileObject* object : m_FileObjects) {
        if (object->FFFn8().compare(name, Qt::CaseInsensitive) == 0)
            found = object;
    }
    return found;
}

// The order of the filters and the two outputs belong together: ChooseSaveFilter needs them to
// turn the dialog's index back into a plug-in.
QStringList CDocManagerEx::DialogFilters(BOOL openFileDialog, DocTemplate* tmpl, int& templateCount,
                                         QList<CFileObject*>& pluginOrder) const {
    QStringList filters;
    const auto addTemplate = [&filters](const DocTemplate* t) {
        const QString f = templateFilter(t);
        if (!f.isEmpty())
            filters << f;
    };
    if (tmpl) {
        addTemplate(tmpl);
        // The scan templates share one file type, which only the first of them names: a template
        // without a filter of its own saves as that type, not as the first plug-in's.
        for (const DocTemplate* t : m_templateList)
            if (filters.isEmpty())
                addTemplate(t);
    } else
        for (const DocTemplate* t : m_templateList)
            addTemplate(t);
    // Counts the filters added, not the templates, since a template without a filter takes no
    // place in the dialog.
    templateCount = int(filters.size());
    pluginOrder.clear();
    for (CFileObject* object : m_FileObjects) {
        if (pluginOrder.size() >= kMaxPluginFilters)
            break;
        const QString text = openFileDialog ? object->FFFn7() : object->GetSaveString();
        if (text.isEmpty())
            continue;
        const QStringList named = docmanager::nameFiltersOf(text);
        // A plug-in skipped here or above must not enter pluginOrder either, or the later entries
        // would no longer line up with their filters.
        if (named.isEmpty())
            continue;
        // One entry per plug-in: its first filter.
        filters << named.front();
        pluginOrder << object;
    }
    filters << QStringLiteral("All Files (*)");
    return filters;
}

void CDocManagerEx::ChooseSaveFilter(int filterIndex, int templateCount,
                                     const QList<CFileObject*>& pluginOrder) {
    const int i = docmanager::chosenPluginFilter(filterIndex, templateCount, int(pluginOrder.size()));
    m_pCurFileObject = i < 0 ? nullptr : pluginOrder[i];
}

BOOL CDocManagerEx::DoPromptFileName(QString& fileName, const QString& title, DWORD flags,
                                     BOOL openFileDialog, DocTemplate* tmpl) {
    LoadFileObjects(FALSE);
    int templateCount = 0;
    QList<CFileObject*> pluginOrder;
    const QStringList filters = DialogFilters(openFileDialog, tmpl, templateCount, pluginOrder);
    FileDialogCall call;
    call.title = title;
    // An open dialog starts without a name; a save name is cut at its first ";".
    call.fileName = openFileDialog ? QString() : fileName.section(QLatin1Char(';'), 0, 0);
    call.filters = filters;
    call.open = openFileDialog != FALSE;
    flags |= kSaveAsPromptFlags;
    call.overwritePrompt = (flags & OFN_OVERWRITEPROMPT) != 0;
    call.mustExist = (flags & OFN_FILEMUSTEXIST) != 0;
    // A save's default extension is the first template filter's (the given template's when there is one).
    const QStringList defaults = templateCount > 0 ? filterSuffixes(filters.front()) : QStringList();
    if (!openFileDialog && !defaults.isEmpty())
        call.defaultSuffix = defaults.front();
    call.multiple = openFileDialog && (flags & OFN_ALLOWMULTISELECT) != 0;
    const bool ok = runFileDialog(call);
    // Runs before the result is tested, so a cancelled save dialog changes the current file object
    // too. The added 1 makes the index 1-based, as ChooseSaveFilter expects.
    if (!openFileDialog)
        ChooseSaveFilter(call.filterIndex + 1, templateCount, pluginOrder);
    if (!ok)
        return FALSE;
    // Reached only on acceptance: after a cancel the caller's name and the last chosen files stay
    // as they were.
    fileName = call.fileName;
    m_LastPromptFiles = call.multiple ? call.fileNames : QStringList{call.fileName};
    return TRUE;
}

BOOL CDocManagerEx::DoPromptFileNames(QStringList& files, const QString& title, DWORD flags, DocTemplate* tmpl) {
    QString first;
    // The prompt's signature has room for one name, so the full selection comes back through
    // m_LastPromptFiles and "first" is dropped.
    if (!DoPromptFileName(first, title, flags | OFN_ALLOWMULTISELECT, TRUE, tmpl))
        return FALSE;
    files = m_LastPromptFiles;
    return TRUE;
}

void CDocManagerEx::RegisterShellFileTypes(BOOL compat) {
    DocManager::RegisterShellFileTypes(compat);
    // Covers the plug-ins loaded at this moment; neither this method nor its counterpart loads
    // them.
    for (CFileObject* object : std::as_const(m_FileObjects))
        object->RegisterShellFileTypes(TRUE, FALSE);
}

void CDocManagerEx::UnregisterShellFileTypes() {
    for (CFileObject* object : std::as_const(m_FileObjects))
        object->UnregisterShellFileTypes();
    DocManager::UnregisterShellFileTypes();
}
