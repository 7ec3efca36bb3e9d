/*
 * Builds the command table of the simulators' menus: an id, a menu path, an action and a predicate
 * that reads the state back. The lambdas hold references into the model passed in, so that model
 * must outlive the returned vector and stay at its address.
 */
#include "SimModelCommands.h"

std::vector<SimCommand> simModelCommands(SimModel& m) {
    std::vector<SimCommand> c;
    // The loop variable is captured by value, since it is gone by the time a command runs.
    for (int n : {8, 16}) {
        c.push_back({n == 8 ? ID_SETTINGS_8CHANNEL : ID_SETTINGS_16CHANNEL,
                     QStringLiteral("&Settings > %1 Channel").arg(n), [&m, n] { m.channelCount = n; },
                     [&m, n] { return m.channelCount == n; }});
    }
    const int ids[2][3] = {{ID_ENCODER1_FWD, ID_ENCODER1_REV, ID_ENCODER1_STOP},
                           {ID_ENCODER2_FWD, ID_ENCODER2_REV, ID_ENCODER2_STOP}};
    for (int axis = 0; axis < 2; ++axis) {
        const QString name = QStringLiteral("&Encoders > %1 ").arg(axis + 1);
        // Capturing this reference by reference binds the lambdas to the model's array element, so
        // they stay valid after the iteration ends.
        auto& step = m.step[std::size_t(axis)];
        c.push_back({ids[axis][0], name + "Fwd", [&step] { step = 1; }, [&step] { return step > 0; }});
        c.push_back({ids[axis][1], name + "Rev", [&step] { step = -1; }, [&step] { return step < 0; }});
        c.push_back({ids[axis][2], name + "Stop", [&step] { step = 0; }, {}});
    }
    c.push_back({ID_ENCODERS_RASTER, QStringLiteral("&Encoders > &Raster"), [&m] { m.toggleRaster(); },
                 [&m] { return m.rasterState != 0; }});
    c.push_back({ID_ENCODERS_FREEHAND, QStringLiteral("&Encoders > &Freehand"), [&m] { m.freehand = !m.freehand; },
                 [&m] { return m.freehand; }});
    // From any nonzero sweep state the toggle gives 0 and then 1, so a resumed sweep starts again
    // at state 1.
    c.push_back({ID_ENCODERS_VTRASTER, QStringLiteral("&Encoders > VT Raster"),
                 [&m] { m.vtRasterState = m.vtRasterState ? 0 : 1; }, [&m] { return m.vtRasterState != 0; }});
    return c;
}
