#pragma once
// CLineValuePlot<T>: a numeric column plot holding one value per position (the echodynamic,
// thickness and loss-of-signal columns). Its values are allocated before the base arrays; clearing a
// row zeroes its value and asks for it to be painted again.
#include "linescan/CLinePePlot.h"

template <class T> class CLineValuePlot : public CLinePePlot {
public:
    BOOL Alloc(int n) override {
        return linerows::allocValues(m_pValues, n) && CLinePePlot::Alloc(n) ? TRUE : FALSE;
    }
    BOOL Realloc(int n) override {
        return linerows::reallocValues(m_pValues, n) && CLinePePlot::Realloc(n) ? TRUE : FALSE;
    }
    BOOL ClearRow(int row) override {
        if (hasValue(row)) {
            m_pValues[size_t(row)] = T(0);
            InvalidateRow(row);
        }
        return TRUE;
    }

    std::vector<T> m_pValues;

protected:
    bool hasValue(int row) const { return validRow(row) && size_t(row) < m_pValues.size(); }
    // The row's value, 0 for a row the plot does not hold.
    T value(int row) const { return hasValue(row) ? m_pValues[size_t(row)] : T(0); }
    // The value of a hit not filtered out, to merge into a row the plot holds; null otherwise.
    T* mergeTarget(const UTFn2* hit, int row) {
        return (hit && hasValue(row) && !(hit->m_Flags & PEAK_FILTERED)) ? &m_pValues[size_t(row)] : nullptr;
    }
};
