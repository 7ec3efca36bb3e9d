#pragma once
// Makes a batch dialog the one the application's batch command runs: a modal dialog over the main
// window, made afresh each time.
#include "shell/CVAXOApp.h"

template <class Dialog> bool RegisterBatchDialog(UINT command) {
    CVAXOApp::SetBatchDialog(command, [] {
        WinApp* app = WinApp::instance();
        Dialog dlg(app ? app->GetMainWnd() : nullptr);
        dlg.DoModal();
    });
    return true;
}
