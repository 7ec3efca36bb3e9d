// A corrosion-map scan file that the program's own writer saved opens in the main program, offscreen, as
// a pulse-echo document with its conversion tables built, whose view renders the expected C-scan.
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"
#include "pulseecho/CscanImage.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MainFrame.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a small grid in memory, saves it, starts the application on that file and compares the
// rendered bitmap byte by byte. The expected depth colours come from the loaded document's own
// table, so the test checks which cell gets which colour and fixes no palette position for a
// depth. The Qt application has to exist before the program creates its windows, and the profile
// is cleared on both sides of the run.
QApplication& qtApp() {
    // QApplication keeps references to argc and argv for its whole life, so they have to be
    // static.
    static int argc = 1;
    static char name[] = "vaxo_pulseecho_main_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// A 3 x 2 multi-channel corrosion map: depths 4, 12, none / none, no signal, 12.
bool writeScan(const QString& path) {
    CVAXODoc doc;
    doc.GetUTContext()->SetupDefaults(UT_CORR_MULTI_ENC);
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 3.0f;
    g.m_YEnd = 2.0f;
    auto add = [&](int8_t ch, float x, float y, float depth, uint8_t flags) {
        UTFn2 p{};
        p.m_ChannelID = ch;
        p.m_Flags = flags;
        p.m_Amplitude = 60;
        p.m_PlateX = x;
        p.m_PlateY = y;
        p.m_Depth = depth;
        return g.Add(p) != nullptr;
    };
    // Cells (2,0) and (0,1) get no peak at all, unlike (1,1), whose peak says there is no signal.
    // The chain stops at the first peak the grid refuses, and then no file is written.
    return add(1, 0, 0, 4.0f, PEAK_HIT) && add(2, 1, 0, 12.0f, PEAK_HIT) && add(3, 1, 1, -1.0f, PEAK_NOSIGNAL) &&
           add(4, 2, 1, 12.0f, PEAK_HIT) && doc.SaveFile(path);
}

TEST(PulseEchoMainProgram, SavedCorrosionMapOpensAndRendersItsCscan) {
    qtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::remove(Profile::path());
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    const QString file = dir.filePath(QStringLiteral("tank.scn"));
    ASSERT_TRUE(writeScan(file));

    auto app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline"), file});
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<MainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CPulseEchoView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    CPulseEchoDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    for (int8_t id = 1; id <= 4; ++id)
        EXPECT_NE(doc->SpeedUp(id), nullptr) << int(id);

    view->GetAxisTitle();
    EXPECT_EQ(view->m_XTitle, QStringLiteral("Scan(mm)"));
    EXPECT_EQ(CPulseEchoView::GetUnitsText(view->m_YTitle), QStringLiteral("Index(mm)"));

    CVunDIB image;
    ASSERT_TRUE(view->RenderImage(&image, PE_MIN_DEPTH, TRUE));
    ASSERT_EQ(image.DibWidth(), 3);
    ASSERT_EQ(image.DibPixelHeight(), 2);
    const UTFn9& depth = *doc->GetUTContext()->GetDepthColourTable();
    const BYTE d4 = cscan::calcPaletteIndex(4.0f, depth), d12 = cscan::calcPaletteIndex(12.0f, depth);
    // With equal colours, a depth drawn in the wrong cell would go unnoticed.
    EXPECT_NE(d4, d12);
    // A DIB pads its lines to multiples of four bytes, so rows three pixels wide are stepped by
    // the line length.
    const int stride = image.BytesPerLine();
    const BYTE* bits = image.GetBitsAddress();
    const BYTE want[2][3] = {{d4, d12, 107}, {107, 106, d12}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(bits[r * stride + c], want[r][c]) << c << "," << r;
    EXPECT_EQ(image.GetColour(1, 1), RGB(255, 255, 255)) << "no-signal cells take type colour 0";
    EXPECT_FALSE(doc->IsModified());

    // Documents close while their frame still exists; the window goes next, while the application
    // object is still there.
    app->CloseAllDocuments(TRUE);
    delete app->m_pMainWnd;
    app.reset();
    QFile::remove(Profile::path());
}

} // namespace
