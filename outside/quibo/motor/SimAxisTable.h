#pragma once
// The simulated scanner's axes, one table per process: the simulated motor moves them and the pod
// hardware object reports them as its encoders, so a motor-driven scan sees the motion it ordered.
// Positions are computed from a monotonic clock when asked for; nothing runs in the background.
#include <chrono>
#include <functional>
#include <mutex>

class SimAxisTable {
public:
    static constexpr int AxisCount = 8;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static SimAxisTable& instance();

    // Marks an axis as driven by the motor (or frees it); speed in counts per second for Goto.
    void setDriven(int axis, bool driven, double countsPerSecond);
    bool isDriven(int axis) const;
    bool anyDriven() const;
    // Frees every axis and stops all motion (the motor object is going away).
    void releaseAll();

    long position(int axis) const;
    // The axis position at a time since its last command (an earlier time answers the position the
    // axis had when that command was given); 0 for an axis out of range.
    long positionAt(int axis, std::chrono::steady_clock::time_point t) const;
    // Presets the axis position and stops it.
    void setPosition(int axis, long counts);
    // Starts a move at the axis speed; false for an axis out of range or not driven.
    bool moveTo(int axis, long target);
    // Moves without a target at the given signed speed until stopped.
    bool jog(int axis, double countsPerSecond);
    void stop(int axis);
    bool isMoving(int axis) const;
    // An axis that stalls stops for good at the given position when a move reaches it.
    void setStall(int axis, bool stalls, long at);

    // Tests replace the clock to step time by hand; an empty function restores the real clock.
    void setClock(Clock clock);
    // The table's time (the test clock when one is set).
    std::chrono::steady_clock::time_point now() const;

private:
    SimAxisTable() = default;
    struct Axis {
        bool driven = false;
        double speed = 1000.0; // counts per second, always positive
        double origin = 0.0;   // position at `since`
        double velocity = 0.0; // signed counts per second; 0 = at rest
        bool hasTarget = false;
        long target = 0;
        bool stalls = false;
        long stallAt = 0;
        std::chrono::steady_clock::time_point since{};
    };
    double positionAt(const Axis& a, std::chrono::steady_clock::time_point t) const;
    void settle(Axis& a, std::chrono::steady_clock::time_point t) const;
    static void halt(Axis& a);
    static bool valid(int axis) { return axis >= 0 && axis < AxisCount; }

    mutable std::mutex m_mutex;
    Axis m_axes[AxisCount];
    Clock m_clock;
};
