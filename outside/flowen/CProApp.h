#pragma once
// The main program's application base on the configuration application: start-up runs the
// configuration base's start-up (private profile, command line, auxiliary serial devices).
#include "setora/framework/CCfgApp.h"

class CProApp : public CCfgApp {
public:
    explicit CProApp(const QString& appName = QString());
    ~CProApp() override;

    BOOL InitInstance() override;
};
