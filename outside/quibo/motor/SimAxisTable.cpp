/*
 * Computes every axis position from an origin, a signed velocity and the time of the last update,
 * so no thread or timer moves anything. Commands that go on from where the axis is take the mutex,
 * fold the motion so far into the origin with settle and then change velocity, target or stall;
 * position queries only evaluate the same formula. An axis must be marked with setDriven before
 * moveTo or jog accepts it, while presetting and stopping work on a free axis too.
 */
#include "SimAxisTable.h"

#include <cmath>

SimAxisTable& SimAxisTable::instance() {
    static SimAxisTable table;
    return table;
}

// Takes no lock: the locking methods call it with m_mutex held, and std::mutex is not recursive.
std::chrono::steady_clock::time_point SimAxisTable::now() const {
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

void SimAxisTable::setClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    auto t = now();
    // The old and new clocks may count from unrelated starting points. Each axis is settled on the
    // old one and stamped again on the new one, so a running move continues from its place instead
    // of jumping.
    for (auto& a : m_axes)
        settle(a, t);
    m_clock = std::move(clock);
    t = now();
    for (auto& a : m_axes)
        a.since = t;
}

double SimAxisTable::positionAt(const Axis& a, std::chrono::steady_clock::time_point t) const {
    if (a.velocity == 0.0)
        return a.origin;
    const double dt = std::chrono::duration<double>(t - a.since).count();
    double p = a.origin + a.velocity * std::max(0.0, dt);
    const double travelled = std::fabs(p - a.origin);
    // A stop counts only if it lies in the direction of travel and within the distance covered. A
    // distance of zero counts at once, which keeps an axis stuck when it already stands on its
    // stall point.
    auto reached = [&](double stop) {
        const double d = stop - a.origin;
        return (d == 0.0 || (d > 0) == (a.velocity > 0)) && std::fabs(d) <= travelled;
    };
    // The nearer of the target and the stall point ends the move.
    double end = p;
    bool ended = false;
    if (a.hasTarget && reached(double(a.target))) {
        end = double(a.target);
        ended = true;
    }
    // From 0 at 1000 counts/s for one second, a target of 500 and a stall at 120 are both reached;
    // 120 is nearer and wins.
    if (a.stalls && reached(double(a.stallAt)) &&
        (!ended || std::fabs(a.stallAt - a.origin) < std::fabs(end - a.origin)))
        end = double(a.stallAt);
    return end;
}

void SimAxisTable::halt(Axis& a) {
    a.velocity = 0.0;
    a.hasTarget = false;
}

// Folds the motion up to t into the origin; a move that has ended comes to rest.
void SimAxisTable::settle(Axis& a, std::chrono::steady_clock::time_point t) const {
    if (a.velocity == 0.0) {
        a.since = t;
        return;
    }
    const double dt = std::chrono::duration<double>(t - a.since).count();
    // Where the axis would be with nothing in its way; a different p means that a target or stall
    // cut the move short.
    const double free = a.origin + a.velocity * std::max(0.0, dt);
    const double p = positionAt(a, t);
    a.origin = p;
    a.since = t;
    // The second test catches an axis that lands exactly on its stall point, where p equals free.
    if (p != free || (a.stalls && p == double(a.stallAt))) {
        halt(a);
    }
}

void SimAxisTable::setDriven(int axis, bool driven, double countsPerSecond) {
    if (!valid(axis))
        return;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    settle(a, now());
    a.driven = driven;
    // A speed of zero or less keeps the previous one, so the stored speed stays positive and
    // moveTo can add the sign. A move under way keeps its velocity.
    if (countsPerSecond > 0.0)
        a.speed = countsPerSecond;
    if (!driven) {
        halt(a);
    }
}

bool SimAxisTable::isDriven(int axis) const {
    if (!valid(axis))
        return false;
    std::lock_guard lock(m_mutex);
    return m_axes[axis].driven;
}

bool SimAxisTable::anyDriven() const {
    std::lock_guard lock(m_mutex);
    for (const auto& a : m_axes)
        if (a.driven)
            return true;
    return false;
}

void SimAxisTable::releaseAll() {
    std::lock_guard lock(m_mutex);
    const auto t = now();
    // Positions, speeds and stall settings survive; only motion and the driven marks go.
    for (auto& a : m_axes) {
        settle(a, t);
        a.driven = false;
        halt(a);
    }
}

long SimAxisTable::position(int axis) const {
    if (!valid(axis))
        return 0;
    std::lock_guard lock(m_mutex);
    return std::lround(positionAt(m_axes[axis], now()));
}

long SimAxisTable::positionAt(int axis, std::chrono::steady_clock::time_point t) const {
    if (!valid(axis))
        return 0;
    std::lock_guard lock(m_mutex);
    return std::lround(positionAt(m_axes[axis], t));
}

void SimAxisTable::setPosition(int axis, long counts) {
    if (!valid(axis))
        return;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    // No settle is needed, since the old origin is discarded together with the motion.
    a.origin = double(counts);
    halt(a);
    a.since = now();
}

bool SimAxisTable::moveTo(int axis, long target) {
    if (!valid(axis))
        return false;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    if (!a.driven)
        return false;
    const auto t = now();
    settle(a, t);
    // A whole-count origin makes the comparison with the target exact: at 99.6 an order to 100
    // starts no move, yet still returns true.
    a.origin = std::round(a.origin);
    a.hasTarget = true;
    a.target = target;
    a.velocity = target == long(a.origin) ? 0.0 : (target > a.origin ? a.speed : -a.speed);
    if (a.velocity == 0.0)
        a.hasTarget = false;
    return true;
}

bool SimAxisTable::jog(int axis, double countsPerSecond) {
    if (!valid(axis))
        return false;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    if (!a.driven)
        return false;
    settle(a, now());
    // An earlier target would otherwise end the jog.
    a.hasTarget = false;
    a.velocity = countsPerSecond;
    return true;
}

void SimAxisTable::stop(int axis) {
    if (!valid(axis))
        return;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    settle(a, now());
    a.origin = std::round(a.origin);
    halt(a);
}

bool SimAxisTable::isMoving(int axis) const {
    if (!valid(axis))
        return false;
    std::lock_guard lock(m_mutex);
    // Settling a copy answers the question without altering the table from a const method.
    Axis a = m_axes[axis];
    settle(a, now());
    return a.velocity != 0.0;
}

void SimAxisTable::setStall(int axis, bool stalls, long at) {
    if (!valid(axis))
        return;
    std::lock_guard lock(m_mutex);
    Axis& a = m_axes[axis];
    // Applies the stall to motion from now on. With origin 0 and the axis now at 300, a new stall
    // at 120 would otherwise pull it back to 120.
    settle(a, now());
    a.stalls = stalls;
    a.stallAt = at;
}
