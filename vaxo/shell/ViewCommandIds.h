#pragma once

#include "platform/WinTypes.h"

// Zoom commands that several scan views share: one id each, whichever view answers it.
constexpr UINT ID_VIEW_FIT = 32783;
constexpr UINT ID_VIEW_ONE_TO_ONE = 32833;
constexpr UINT ID_VIEW_ZOOM_IN = 33000;
constexpr UINT ID_VIEW_ZOOM_OUT = 33001;
