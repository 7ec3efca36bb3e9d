#pragma once
// Which settings pages the settings view shows for an inspection technique, in tab order, and what it
// does with the manipulator tab. A rule apart from any window, so the whole table is testable.
#include <QList>

class CCfgPropertyPage;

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
// The settings pages of a scan view's Inspection Setup for technique t, in order: group A (techniques
// 0, 1, 4, 5, 10, 11) the single-channel page, the others the system, summary and multi-channel
// pages; then DAC, colour and report; then, except for the camera-scan techniques 5 and 12, the
// manipulator page. The view adds its own scan page behind them.
QList<Page> inspectionPagesFor(int technique);
// Whether technique t is a camera (video-tracking) scan, whose Inspection Setup ends with the camera
// scan page instead of the manipulator and scan pages.
bool isCameraScan(int technique);
// A new page of the kind (the caller owns it), as the settings view and Inspection Setup build it:
// the colour page without a table, the report page without a print header. Null for no kind.
CCfgPropertyPage* createPage(Page kind);

// Whether the manipulator tab is renamed "Manipulator" (every technique but the PE/TOFD line scan).
bool renamesManipulatorTab(int technique);

} // namespace CCfgViewPages
