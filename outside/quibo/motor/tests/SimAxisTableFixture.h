#pragma once
// The process's simulated axis table on a hand-stepped clock, every axis free, at 0 and not stalling;
// released and back on the real clock afterwards.
#include "SimAxisTable.h"

#include <gtest/gtest.h>

#include <chrono>

class SimAxisTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        table.setClock([this] { return t; });
        table.releaseAll();
        for (int a = 0; a < SimAxisTable::AxisCount; ++a) {
            table.setStall(a, false, 0);
            table.setPosition(a, 0);
        }
    }
    void TearDown() override {
        table.releaseAll();
        table.setClock({});
    }
    SimAxisTable& table = SimAxisTable::instance();
    std::chrono::steady_clock::time_point t;
};
