#pragma once
// Which settings pages the settings view shows for an inspection technique, in tab order, and what it
// does with the manipulator tab. A rule apart from any window, so the whole table is testable.
#include <QList>

namespace CCfgViewPages {

enum class Page {
    System,
    ChannelMulti,  // channel page, template 10217
    ChannelSingle, // channel page, template 12007
    Summary,
    Dac,
    Colour,
    TofdColour,
    Report,
    Manipulator,
    WeldOverlay,
};

// The pages of technique t, in the order they are added.
QList<Page> pagesFor(int technique);
// Whether the manipulator tab is renamed "Manipulator" (every technique but the PE/TOFD line scan).
bool renamesManipulatorTab(int technique);

} // namespace CCfgViewPages
