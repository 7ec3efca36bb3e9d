#pragma once
// Which technique page the main program's settings view adds for a document of a technique.
namespace CustomPageRules {

enum class TechniquePage { PeScan, EncScan, VTScan, TofdScan };

// Pulse-echo for 1; encoded or polar for 3, 4, 10, 11 and 13; video tracking for 5 and 12; the TOFD
// page for every other value, negative and unknown techniques included.
TechniquePage pageFor(int technique);

} // namespace CustomPageRules
