/*
 * Sets up and frees a trace's point array.
 */
#include "CVunTrace.h"

#include <cstddef>

CVunTrace::CVunTrace() = default;

CVunTrace::CVunTrace(int points, float* data) : m_points(points > 0 ? points : 0), m_data(data) {
    // The trailing () zeroes the new floats, two per point.
    if (m_points > 0 && !m_data)
        m_data = new float[static_cast<std::size_t>(m_points) * 2]();
}

CVunTrace::~CVunTrace() {
    delete[] m_data;
}
