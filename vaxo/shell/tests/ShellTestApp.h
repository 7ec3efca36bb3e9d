#pragma once
// The application the scan-document and document-manager tests run in: the configuration base with
// the scan document's flags, the program's document manager and the eight templates in their order.
#include "shell/CVAXODoc.h"

#include "setora/framework/CCfgApp.h"

#include <QString>

class CDocManagerEx;

class ShellTestApp : public CCfgApp, public CVAXODocHost {
public:
    ShellTestApp();

    BOOL IsShuttingDown() const override { return shuttingDown; }
    BOOL IsSkippingAscans() const override { return skippingAscans; }
    BOOL StopTimerLiveAscan() override {
        ++liveStops;
        return TRUE;
    }
    void RestartLiveAscan() override { ++liveRestarts; }
    void setViewer(BOOL on) { m_bViewer = on; }

    CDocManagerEx* manager() const;
    // Loads the test hardware network (one stub hardware object) or, with FALSE, drops it.
    void useTestHardware(BOOL on);
    // Loads the hardware network the plug-in name stands for ("POD": the pod simulator's); FALSE
    // when it cannot be loaded or initialised.
    BOOL useHardware(const QString& name);
    // Registers the program's eight templates (resource id, technique mask) with plain frames and views.
    void addTemplates();

    BOOL shuttingDown = FALSE;
    BOOL skippingAscans = FALSE;
    int liveStops = 0;
    int liveRestarts = 0;

    // The one application of the test process (made with its QApplication on first use).
    static ShellTestApp& get();
};

// A settings file or a scan file of a technique written by the data model.
QString writeOwnFile(const QString& path, int technique);
void writeBytes(const QString& path, const QByteArray& bytes);
