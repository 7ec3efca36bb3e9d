#pragma once
// The document manager: owns the document templates in registration order, finds the template for a
// path and opens it, asks for file names, and saves or closes every document. The program installs
// its own derived manager (WinApp::SetDocManager).
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class Document;
class DocTemplate;

class DocManager {
public:
    DocManager() = default;
    virtual ~DocManager(); // deletes the templates
    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;

    virtual void AddDocTemplate(DocTemplate* tmpl);
    const std::vector<DocTemplate*>& templates() const { return m_templateList; }

    // Opens path with the template that rates it best; an open document with that path is activated
    // and returned instead. Null (after the framework's message) when no template takes it.
    virtual Document* OpenDocumentFile(const QString& path);
    // A file dialog (open or save) through the file-dialog service, honouring the OFN_ flags of
    // FileDialog.h. Answers TRUE with the chosen name in fileName. Without an operator
    // (VAXO_NONINTERACTIVE) it answers FALSE.
    virtual BOOL DoPromptFileName(QString& fileName, const QString& title, DWORD flags, BOOL openFileDialog,
                                  DocTemplate* tmpl);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    int GetOpenDocumentCount() const;
    virtual void RegisterShellFileTypes(BOOL compat);
    virtual void UnregisterShellFileTypes();

protected:
    std::vector<DocTemplate*> m_templateList;
};
