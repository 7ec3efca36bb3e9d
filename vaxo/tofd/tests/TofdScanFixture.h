#pragma once
// TOFD contexts and scan files made by the tests: one TOFD channel whose record holds M A-scans of
// N samples with a known pattern.
#include "outside/corvat/CUTContext.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <gtest/gtest.h>

class CTofdView;
class CVAXOApp;
class MainFrame;

namespace tofdtest {

// The sample the pattern puts at A-scan c, sample r.
constexpr int8_t patternSample(int c, int r) {
    return int8_t(((c * 37 + r * 11) % 256) - 128);
}

// A TOFD context; with M and N above 0 channel 1's record holds the pattern.
CUTContext makeContext(int M, int N);
// Whether the first channel's record of context holds the pattern of M A-scans of N samples.
::testing::AssertionResult holdsPattern(const CUTContext& context, int M, int N);
// The context saved as a scan file at path; false when the save failed.
bool writeScanFile(const CUTContext& context, const QString& path);

// Saves context at file and opens it in a new main program (offline), its main window shown at
// width x height; the TOFD view shown, laid out, into view (and its window into frame).
::testing::AssertionResult openInProgram(const CUTContext& context, const QString& file, int width,
                                         int height, std::unique_ptr<CVAXOApp>& app, MainFrame*& frame,
                                         CTofdView*& view);

// An action on a modal dialog: FALSE when the dialog is not the one it waits for (it then waits on).
using DialogAct = std::function<bool(QDialog&)>;
template <class D, class F> DialogAct on(F act) {
    return [act](QDialog& d) {
        auto* typed = dynamic_cast<D*>(&d);
        if (!typed)
            return false;
        act(*typed);
        return true;
    };
}
// Routes command on frame; each act runs, in turn, on the modal dialog open at that moment. Returns
// when all acts ran and no modal dialog is left open (or after ms), with the posted events delivered.
void runWithDialogs(MainFrame& frame, UINT command, std::vector<DialogAct> acts, int ms = 3000);

} // namespace tofdtest
