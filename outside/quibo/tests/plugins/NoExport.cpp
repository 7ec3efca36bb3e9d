// Test plug-in without the factory exports: loading it succeeds, binding CreateHwNet or
// CreateMtrObj does not.
extern "C" int QuiboTestNothingHere() {
    return 0;
}
