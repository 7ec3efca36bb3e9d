/*
 * Builds the one application object the shell tests share and gives them hardware, templates and
 * files to work on. The object lives until the process ends, so templates, hardware and profile
 * entries set by one test remain for the next unless changed back. Hardware is chosen by writing a
 * plug-in name to the profile and only then loading the network.
 */
#include "ShellTestApp.h"

#include "shell/CDocManagerEx.h"
#include "shell/CVAXODocTemplate.h"

#include "platform/ChildFrame.h"
#include "platform/Profile.h"
#include "platform/View.h"

#include "outside/quibo/CHwNet.h"

#include <QApplication>
#include <QFile>

ShellTestApp::ShellTestApp() : CCfgApp(QStringLiteral("Vaxo")) {
    SetDocManager(new CDocManagerEx);
}

void ShellTestApp::useTestHardware(BOOL on) {
    delete m_pHwNet;
    m_pHwNet = nullptr;
    if (!on)
        return;
    Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("quibotest_hwnet"));
    LoadHwNet(nullptr);
}

BOOL ShellTestApp::useHardware(const QString& name) {
    delete m_pHwNet;
    m_pHwNet = nullptr;
    Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), name);
    // Init is reached only after a successful load, so the pointer is not used when loading fails.
    return (LoadHwNet(nullptr) && m_pHwNet->Init(0)) ? TRUE : FALSE;
}

CDocManagerEx* ShellTestApp::manager() const {
    return static_cast<CDocManagerEx*>(const_cast<ShellTestApp*>(this)->docManager());
}

void ShellTestApp::addTemplates() {
    const QString scan =
        QStringLiteral("\nScan\nScan\nVaxo Scan Files (*.scn)\n.scn\nVaxo.Document\nVaxo Scan");
    const QString settings =
        QStringLiteral("\nSetup\nSetup\nUT Settings File (*.set)\n.set\nVaxo.Settings\nUT Settings File");
    const QString other = QStringLiteral("\nView\nView");
    const struct {
        UINT id;
        const QString& docString;
        int32_t mask;
    } list[] = {{129, scan, 0x1},      {134, scan, 0x4}, {134, scan, 0x80}, {155, scan, 0x3C28},
                {10128, settings, -1}, {130, other, -1}, {110, other, -1},  {111, other, -1}};
    for (const auto& t : list) {
        auto* tmpl = CVAXODocTemplate::create<CVAXODoc, ChildFrame, View>(t.id, t.docString, t.mask);
        AddDocTemplate(tmpl);
        if (t.id == 10128)
            SetSettingsTemplate(tmpl);
    }
}

ShellTestApp& ShellTestApp::get() {
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char arg0[] = "vaxo";
    static char* argv[] = {arg0, nullptr};
    static QApplication* qapp = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    static ShellTestApp* app = new ShellTestApp;
    (void)qapp;
    return *app;
}

QString writeOwnFile(const QString& path, int technique) {
    CUTContext context;
    context.SetupDefaults(technique);
    context.Save(path);
    return path;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    // WriteOnly truncates an existing file, and the destructor closes it, so the bytes are on file
    // when the function returns.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
