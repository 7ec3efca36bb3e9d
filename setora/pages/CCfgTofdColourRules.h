#pragma once
// The TOFD colour page's rules apart from its window: the signed amplitude of a table entry, the entry
// of an amplitude, and the entry under a point of the colour strip.
#include <QString>

namespace TofdColourRules {

// The amplitude of entry i of n, "%1.1f" of i x 200 / (n - 1) - 100; "100.0" for a table of one entry
// and "" for an empty one.
QString ampText(int i, int n);
// The entry of amplitude a: (a + 100) / 200 x n + 0.49, truncated, within 0 to n - 1; 0 for an empty
// table.
int indexOf(float amplitude, int n);
// indexOf of the leading number of a text (0 without one).
int indexOf(const QString& text, int n);
// The entry under x in a strip from left to right (exclusive) of n bands; -1 outside the strip, for an
// empty table or a strip of no width.
int indexAt(int x, int y, int left, int top, int right, int bottom, int n);

} // namespace TofdColourRules
