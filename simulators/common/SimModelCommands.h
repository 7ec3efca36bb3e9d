#pragma once
// The Settings and Encoders menus of the simulators, acting on the instrument model.

#include "CMainFrame.h"
#include "SimModel.h"

#include <vector>

enum : int {
    ID_SETTINGS_8CHANNEL = 32787,
    ID_SETTINGS_16CHANNEL = 32788,
    ID_ENCODER1_FWD = 32776,
    ID_ENCODER1_REV = 32777,
    ID_ENCODER1_STOP = 32778,
    ID_ENCODER2_FWD = 32779,
    ID_ENCODER2_REV = 32781,
    ID_ENCODER2_STOP = 32783,
    ID_ENCODERS_RASTER = 32784,
    ID_ENCODERS_FREEHAND = 32785,
    ID_ENCODERS_VTRASTER = 32789,
};

std::vector<SimCommand> simModelCommands(SimModel& model);
