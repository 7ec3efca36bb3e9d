/*
 * Maps a technique number to its settings page by one stateless switch: 4 gives EncScan, 2 falls
 * through to TofdScan.
 */
#include "shell/CustomPageRules.h"

namespace CustomPageRules {

TechniquePage pageFor(int technique) {
    switch (technique) {
    case 1:
        return TechniquePage::PeScan;
    case 3:
    case 4:
    case 10:
    case 11:
    case 13:
        return TechniquePage::EncScan;
    case 5:
    case 12:
        return TechniquePage::VTScan;
    default:
        return TechniquePage::TofdScan;
    }
}

} // namespace CustomPageRules
