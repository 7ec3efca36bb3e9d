/*
 * Runs settings pages without the program around them: the static hooks of page and sheet are
 * pointed at one document, and message boxes get a fixed answer. A test prepares ctx(), calls
 * open() to build the sheet, and then works the active page through its controls. Configuring the
 * hardware only raises a counter. The hooks outlive a test, so TearDown() resets them, after the
 * sheet whose pages use them is gone.
 */
#pragma once
// A settings page in the settings view's modeless sheet on a real settings document, with every
// message box recorded and answered, and the controls reached by their identifiers.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

#include <memory>

// Takes the first child of type T with this identifier, so a control of another type is passed
// over; null when there is none.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

class PageHost : public ::testing::Test {
public:
    void SetUp() override {
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return answer;
        });
        CCfgPropertyPage::hooks().document = [this](const CCfgPropertyPage&) { return &doc; };
        CCfgPropertyPage::hooks().context = [](CCfgDoc* d) { return d->GetUTContext(); };
        CCfgPropertyPage::hooks().caps = [](CCfgDoc* d) { return d->GetUTCaps(); };
        CCfgPropertyPage::hooks().configureHw = [this](CCfgDoc*) {
            ++configures;
            return TRUE;
        };
        CCfgPropertySheet::hooks().documentTitle = [this](const CCfgPropertySheet&) { return doc.GetTitle(); };
        doc.SetTitle(QStringLiteral("plate.set"));
    }
    void TearDown() override {
        sheet.reset();
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
        CCfgPropertySheet::hooks() = {};
    }

    CUTContext* ctx() { return doc.GetUTContext(); }
    // A sheet holding the pages in order, created modeless; the first page becomes active.
    void open(std::initializer_list<CCfgPropertyPage*> pages) {
        sheet = std::make_unique<CCfgPropertySheet>();
        for (CCfgPropertyPage* p : pages)
            sheet->AddPage(p);
        sheet->Create(&host);
    }
    QWidget* active() const { return sheet->GetActivePage(); }
    QLineEdit* edit(int id) { return byId<QLineEdit>(active(), id); }
    void type(int id, const QString& text) {
        QLineEdit* e = edit(id);
        ASSERT_TRUE(e) << id;
        e->setText(text);
    }
    // gtest's ASSERT macros need a function returning void, so a missing field yields a marker
    // text that makes the comparison fail.
    QString text(int id) {
        QLineEdit* e = edit(id);
        return e ? e->text() : QStringLiteral("<no edit %1>").arg(id);
    }
    void click(int id) {
        auto* b = byId<QAbstractButton>(active(), id);
        ASSERT_TRUE(b) << id;
        b->click();
    }
    void chooseIndex(int comboId, int index) {
        auto* combo = byId<QComboBox>(active(), comboId);
        ASSERT_TRUE(combo) << comboId;
        combo->setCurrentIndex(index);
        // setCurrentIndex() does not raise activated, which Qt reserves for a user's choice, so it
        // is sent by hand.
        emit combo->activated(index);
    }
    void apply() { click(int(Cfg::IdApplyNow)); }

    QWidget host;
    CCfgDoc doc;
    std::unique_ptr<CCfgPropertySheet> sheet;
    QStringList messages;
    int answer = IDYES;
    int configures = 0;
};
