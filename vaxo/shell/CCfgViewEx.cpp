/*
 * Routes both save commands of a set-up through one Save As path that can end in two formats.
 * OnFileSave hands a document that still holds a file object to OnFileSaveAs and leaves others to
 * the base view. OnFileSaveAs prompts for a name, then either lets the manager's current file
 * object write the file or saves natively and rebinds the document to the new path.
 */
#include "shell/CCfgViewEx.h"

#include "shell/CDocManagerEx.h"
#include "shell/CVAXODoc.h"
#include "shell/PluginWrite.h"

#include "setora/framework/CCfgPropertySheet.h"

#include "parsova/CFileObject.h"
#include "platform/CommandRouting.h"
#include "platform/MessageBox.h"

CCfgViewEx::CCfgViewEx(QWidget* parent) : CCfgView(parent) {
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CCfgViewEx::SavePrompt& CCfgViewEx::savePrompt() {
    static SavePrompt prompt = [](CDocManagerEx& manager, QString& name, DocTemplate* tmpl) {
        return manager.DoPromptFileName(name, QStringLiteral("Save Setup As"), kSaveAsPromptFlags, FALSE,
                                        tmpl);
    };
    return prompt;
}

// "job.cfg" gives "job", while ".cfg" stays whole because its dot is at index 0.
QString CCfgViewEx::PathWithoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? path.left(dot) : path;
}

BOOL CCfgViewEx::OnFileSave() {
    auto* doc = dynamic_cast<CVAXODoc*>(GetDocument());
    if (doc && doc->GetFileObject()) {
        doc->SetTitle(PathWithoutExtension(doc->GetPathName()));
        return OnFileSaveAs();
    }
    return CCfgView::OnFileSave();
}

BOOL CCfgViewEx::OnFileSaveAs() {
    CCfgDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    QString name = doc->GetPathName();
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!manager)
        return FALSE;
    if (!savePrompt()(*manager, name, doc->GetDocTemplate()))
        return FALSE;

    // Asked only after the prompt has returned, so a format picked there decides the branch.
    if (CFileObject* object = manager->GetCurFileObject()) {
        // The plug-in writes its own format; the document stays the file it was.
        return WriteWithPlugin(*object, name, doc->GetUTContext(), 0);
    }

    // A failed save returns before the flag, path and file object are touched, so the document
    // keeps its old identity.
    if (!doc->SaveFile(name)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Unmodified before the path titles the window, so the caption carries no change mark.
    doc->SetModifiedFlag(FALSE);
    doc->SetPathName(name, TRUE);
    if (CCfgPropertySheet* sheet = GetSheet())
        sheet->SetTitle(nullptr);
    // With the file object cleared, the next OnFileSave takes the base view's save.
    if (auto* own = dynamic_cast<CVAXODoc*>(doc))
        own->SetFileObject(nullptr);
    return TRUE;
}
