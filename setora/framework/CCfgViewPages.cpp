/*
 * Maps a technique number to the settings pages and creates them. pagesFor and inspectionPagesFor
 * decide kinds and order only; createPage turns one kind into a widget, so the lists can be
 * checked without a window.
 */
#include "CCfgViewPages.h"

#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgDacPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgReportPage.h"
#include "setora/pages/CCfgSummaryPage.h"
#include "setora/pages/CCfgSystemPage.h"
#include "setora/pages/CCfgTofdColourPage.h"
#include "setora/pages/CCfgWeldOverlayPage.h"

namespace CCfgViewPages {

// Technique 0 gives single channel, DAC, TOFD colour, report and manipulator; 7 gives eight pages,
// ending with manipulator and weld overlay. A number without a case takes the default list.
QList<Page> pagesFor(int t) {
    QList<Page> pages;
    switch (t) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 10:
    case 11:
        pages = {Page::ChannelSingle, Page::Dac, t == 0 ? Page::TofdColour : Page::Colour, Page::Report};
        if (t != 5)
            pages << Page::Manipulator;
        break;
    default:
        pages = {Page::System,
                 Page::ChannelMulti,
                 Page::Summary,
                 Page::Dac,
                 t == 2 ? Page::TofdColour : Page::Colour,
                 Page::Report};
        if (t != 12)
            pages << Page::Manipulator;
        if (t == 7)
            pages << Page::WeldOverlay;
        break;
    }
    return pages;
}

// pagesFor tests 5 and 12 by itself, so a new camera technique has to be entered there too.
bool isCameraScan(int t) {
    return t == 5 || t == 12;
}

QList<Page> inspectionPagesFor(int t) {
    const bool groupA = t == 0 || t == 1 || t == 4 || t == 5 || t == 10 || t == 11;
    QList<Page> pages;
    if (groupA)
        pages << Page::ChannelSingle;
    else
        pages << Page::System << Page::Summary << Page::ChannelMulti;
    // The plain colour page is used for every technique here, also for 0 and 2.
    pages << Page::Dac << Page::Colour << Page::Report;
    if (!isCameraScan(t))
        pages << Page::Manipulator;
    return pages;
}

CCfgPropertyPage* createPage(Page kind) {
    switch (kind) {
    case Page::ChannelMulti:
        return new CCfgChanPanPage(IDD_CHAN_PAN_MULTI);
    case Page::ChannelSingle:
        return new CCfgChanPanPage(IDD_CHAN_PAN_SINGLE);
    case Page::System:
        return new CCfgSystemPage;
    case Page::Dac:
        return new CCfgDacPage;
    case Page::Summary:
        return new CCfgSummaryPage;
    case Page::Colour:
        return new CCfgColourPage;
    case Page::TofdColour:
        return new CCfgTofdColourPage;
    case Page::Manipulator:
        return new CCfgManipulatorPage;
    case Page::Report:
        return new CCfgReportPage;
    case Page::WeldOverlay:
        return new CCfgWeldOverlayPage;
    }
    // Reached only by a value outside the enumeration; without a default label the compiler can
    // warn of an unhandled kind.
    return nullptr;
}

// Also true for 5 and 12, which have no such tab; buildSheet asks only when the page exists.
bool renamesManipulatorTab(int t) {
    return t != 7;
}

} // namespace CCfgViewPages
