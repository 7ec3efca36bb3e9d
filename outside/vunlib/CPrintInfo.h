#pragma once
// The print job record the plots print with is the framework's: one class for the print loop, the
// views and the plot library, so a view hands its job straight to a plot's Print.
#include "platform/PrintInfo.h"
