#include "shell/CCfgViewEx.h"

#include "shell/CDocManagerEx.h"
#include "shell/CVAXODoc.h"

#include "setora/framework/CCfgPropertySheet.h"

#include "parsova/CFileObject.h"
#include "platform/CommandRouting.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// What a file looked like before a plug-in was asked to write it.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
};

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

// Whether the write left a file there that was not there before.
bool written(const QString& path, const FileStamp& before) {
    const FileStamp after = stampOf(path);
    if (!after.exists)
        return false;
    return !before.exists || after.size != before.size || after.modified != before.modified;
}

} // namespace

CCfgViewEx::CCfgViewEx(QWidget* parent) : CCfgView(parent) {
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CCfgViewEx::SavePrompt& CCfgViewEx::savePrompt() {
    static SavePrompt prompt = [](CDocManagerEx& manager, QString& name, DocTemplate* tmpl) {
        return manager.DoPromptFileName(name, QStringLiteral("Save Setup As"), kSaveSetupAsFlags, FALSE,
                                        tmpl);
    };
    return prompt;
}

QString CCfgViewEx::PathWithoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? path.left(dot) : path;
}

void CCfgViewEx::OnFileSave() {
    auto* doc = dynamic_cast<CVAXODoc*>(GetDocument());
    if (doc && doc->GetFileObject()) {
        doc->SetTitle(PathWithoutExtension(doc->GetPathName()));
        OnFileSaveAs();
        return;
    }
    CCfgView::OnFileSave();
}

void CCfgViewEx::OnFileSaveAs() {
    CCfgDoc* doc = GetDocument();
    if (!doc)
        return;
    QString name = doc->GetPathName();
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!manager)
        return;
    if (!savePrompt()(*manager, name, doc->GetDocTemplate()))
        return;

    if (CFileObject* object = manager->GetCurFileObject()) {
        // The plug-in writes its own format; the document stays the file it was.
        const FileStamp before = stampOf(name);
        const QByteArray path = QFile::encodeName(name);
        if (const char* error = object->Import(path.constData(), doc->GetUTContext(), 0, nullptr, nullptr))
            messageBox(QString::fromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        else if (!written(name, before))
            messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }

    if (!doc->SaveFile(name)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    doc->SetPathName(name, TRUE);
    doc->SetModifiedFlag(FALSE);
    if (CCfgPropertySheet* sheet = GetSheet())
        sheet->SetTitle(nullptr);
    if (auto* own = dynamic_cast<CVAXODoc*>(doc))
        own->SetFileObject(nullptr);
}
