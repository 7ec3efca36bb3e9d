// The report page set-up: Edit Labels opens the report page on the dialog's print header, and the
// places show the new captions only after that sheet's OK.
#include "setora/dialogs/CDlgCfgPageSetup.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgReportPage.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "pagesetup_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The modal sheet that opened over parent, once it is up.
CCfgPropertySheet* openSheet(QWidget* parent) {
    for (auto* s : parent->findChildren<CCfgPropertySheet*>()) {
        if (s->isVisible())
            return s;
    }
    return nullptr;
}

TEST(CfgPageSetup, EditLabelsEditsTheCaptionsThroughTheReportPage) {
    qtApp();
    setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CPrintHeader header(CCfgDoc::m_HdrFields);
        CDlgCfgPageSetup dlg(nullptr, &header);
        QString title;
        bool editLabels = false;
        QTimer::singleShot(0, &dlg, [&] {
            // Inside the sheet: the Item caption (row 2, column 3) renamed, then OK or Cancel.
            QTimer::singleShot(0, &dlg, [&] {
                CCfgPropertySheet* sheet = openSheet(&dlg);
                ASSERT_TRUE(sheet);
                title = sheet->windowTitle();
                auto* page = dynamic_cast<CCfgReportPage*>(sheet->GetActivePage());
                ASSERT_TRUE(page);
                editLabels = page->IsEditLabels();
                page->field(8)->setText(QStringLiteral("Part No."));
                if (ok)
                    sheet->okButton()->click();
                else
                    sheet->EndDialog(Cfg::IdCancel);
            });
            dlg.editLabelsButton()->click();
            EXPECT_EQ(dlg.captionLabel(2, 3)->text(),
                      ok ? QStringLiteral("Part No.") : QStringLiteral("Item"));
            dlg.accept();
        });
        QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
        EXPECT_EQ(dlg.DoModal(), 1);
        EXPECT_EQ(title, QStringLiteral("Edit Report Labels"));
        EXPECT_TRUE(editLabels);
        EXPECT_EQ(header.GetCaption(2, 3), ok ? QStringLiteral("Part No.") : QStringLiteral("Item"));
        EXPECT_EQ(dlg.placeCombo(2, 3)->currentText(), QStringLiteral("Item")) << "the field printed stays";
    }
    setMessageBoxResponder({});
}

} // namespace
