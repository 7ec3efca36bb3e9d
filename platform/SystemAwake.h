#pragma once
// Keeps the computer from sleeping or going idle while long work runs (a scan). The first Hold starts
// the system's inhibitor ("systemd-inhibit" on the command search path) around a process that waits on
// a pipe this process holds; the last Release closes the pipe, which ends the inhibitor (it also ends
// when this process dies). Without an inhibitor program holding does nothing.
namespace systemawake {

// Counted: every Hold needs one Release. Callable from any thread.
void Hold(const char* why);
void Release();
// Whether an inhibitor process is running for this process.
bool IsHeld();
// The inhibitor's process id, or 0.
long InhibitorPid();

} // namespace systemawake
