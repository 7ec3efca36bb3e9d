#include "CCfgViewPages.h"

namespace CCfgViewPages {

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

bool renamesManipulatorTab(int t) {
    return t != 7;
}

} // namespace CCfgViewPages
