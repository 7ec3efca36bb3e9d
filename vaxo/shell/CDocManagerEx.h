#pragma once
// CDocManagerEx: the main program's document manager. It loads the file-format plug-ins (named by
// "Settings"/"Import", found in the plug-in folder), decides for every file which file object reads
// it and which template receives it, and offers the program's and the plug-ins' filters in the
// Open and Save As dialogs.
#include "shell/CVAXOFileObject.h"

#include "platform/DocManager.h"
#include "platform/FileDialog.h"

#include <QList>
#include <QString>

class CFileObject;
class Document;
class DocTemplate;

// Strings of the document manager.
constexpr UINT IDS_FILE_FORMAT_LIB_ERROR = 61469;
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 0xF102;
constexpr UINT AFX_IDS_ALLFILTER = 0xF003;
// Flags of a Save As prompt: read-only box hidden, overwrite prompt on.
constexpr DWORD kSaveAsPromptFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

class CDocManagerEx : public DocManager {
public:
    // Most plug-in filters a file dialog offers.
    static constexpr int kMaxPluginFilters = 99;

    CDocManagerEx();
    // Deletes the plug-in objects.
    ~CDocManagerEx() override;

    // Loads the plug-ins of "Settings"/"Import" once (TRUE at once when some are loaded). A plug-in
    // that cannot be loaded makes the result FALSE; with report the operator is asked whether to go on
    // (Cancel stops loading with FALSE, OK goes on with TRUE).
    BOOL LoadFileObjects(BOOL report);
    void DeleteFileObjects();
    // Writes the file-format modules found in the plug-in folder to "Settings"/"Import" and loads
    // them again.
    BOOL ScanFileFormatLibraries(BOOL report);

    // The file object that reads path: the program's own object for its scan files, else the first
    // plug-in that recognises it; null when none does. With tmpl, the template its technique opens in
    // is written there (only when a file object was found). The answer is also the current file
    // object.
    CFileObject* FindFileObject(const QString& path, DocTemplate** tmpl = nullptr);
    // 5 (doc set) when a document of tmpl has the path, 4 when the path ends in one of its filter
    // extensions, else 3.
    int MatchDocTemplate(DocTemplate* tmpl, const QString& path, Document*& doc);
    // The template OpenDocumentFile would start from, opening nothing.
    DocTemplate* FindTemplateForFile(const QString& path);
    // Whether the path's extension occurs in the import extension list.
    BOOL IsImportExtension(const QString& path) const;
    // The loaded plug-in object whose module name is name, without regard to case (the last one).
    CFileObject* FindFileObjectByName(const QString& name) const;

    // Opens the path in the template of its file object's technique (settings-only plug-in files in
    // the settings template); a path already open activates its document.
    Document* OpenDocumentFile(const QString& path) override;
    // The Open or Save As dialog with the templates' filters, the plug-ins' and all files, always with
    // the overwrite question, plus the given OFN_ flags (an existing file for OFN_FILEMUSTEXIST). A
    // save name gets the chosen filter's extension when it has none of them (the template's own under
    // all files). After a save dialog the current file object is the plug-in of the chosen filter, or
    // null.
    BOOL DoPromptFileName(QString& fileName, const QString& title, DWORD flags, BOOL openFileDialog,
                          DocTemplate* tmpl) override;
    // The open prompt with OFN_ALLOWMULTISELECT: every chosen path, absolute and in the dialog's order
    // (with OFN_FILEMUSTEXIST each must exist); FALSE when cancelled.
    BOOL DoPromptFileNames(QStringList& files, const QString& title, DWORD flags, DocTemplate* tmpl = nullptr);
    void RegisterShellFileTypes(BOOL compat) override;
    void UnregisterShellFileTypes() override;

    // The dialog's filters as Qt name filters: the templates' (tmpl alone when given), then the
    // plug-ins' (their open or save texts), then all files. pluginOrder receives the plug-in of each
    // plug-in filter; templateCount the number of template filters.
    QStringList DialogFilters(BOOL openFileDialog, DocTemplate* tmpl, int& templateCount,
                              QList<CFileObject*>& pluginOrder) const;
    // Sets the current file object from a save dialog's chosen filter (1-based).
    void ChooseSaveFilter(int filterIndex, int templateCount, const QList<CFileObject*>& pluginOrder);

    CFileObject* GetCurFileObject() const { return m_pCurFileObject; }
    const QList<CFileObject*>& GetFileObjects() const { return m_FileObjects; }
    const QString& GetImportExts() const { return m_strImportExts; }
    CVAXOFileObject* GetNativeObject() { return &m_NativeObject; }

    // The manager of the running application, when it is one of these.
    static CDocManagerEx* GetDocManager();

private:
    QList<CFileObject*> m_FileObjects;
    QString m_strImportExts;
    CVAXOFileObject m_NativeObject;
    CFileObject* m_pCurFileObject = nullptr;
    // What the last prompt chose.
    QStringList m_LastPromptFiles;

    // The best template for path by file object and confidence; open receives a document of that
    // path when one is open.
    DocTemplate* BestTemplate(const QString& path, Document*& open, CFileObject*& fileObject);
};
