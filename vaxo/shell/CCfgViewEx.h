#pragma once
// CCfgViewEx: the main program's settings view: the configuration library's settings view with the
// document's technique page, whose File > Save and Save As go through the program's document manager,
// so a set-up can be written in a plug-in's format and a file a plug-in read is never silently
// overwritten in the program's own format.
#include "setora/framework/CCfgView.h"

#include <functional>

class CDocManagerEx;
class DocTemplate;

class CCfgViewEx : public CCfgView {
public:
    explicit CCfgViewEx(QWidget* parent = nullptr);

    // A file a plug-in read goes to Save As, titled with its path without extension; else the base
    // view's save. TRUE when a file was written.
    BOOL OnFileSave() override;
    // Asks the document manager for a name and format: a plug-in format is written by the plug-in and
    // leaves the document as it was; the program's own format makes the document that file's. TRUE
    // when a file was written.
    BOOL OnFileSaveAs() override;

    // The document manager's "Save Setup As" dialog (name in and out; FALSE when cancelled). Tests
    // replace it.
    using SavePrompt = std::function<BOOL(CDocManagerEx& manager, QString& name, DocTemplate* tmpl)>;
    static SavePrompt& savePrompt();
    // The path without its extension: everything before the last "." unless that dot comes first.
    static QString PathWithoutExtension(const QString& path);
};
