/*
 * Tests TransferPace with a minimum of 1,000 bytes per one-second window. Each case builds a new
 * pace at the epoch and feeds it running byte totals at growing times. Keeps must return false
 * only once a whole window has brought too little. The window is counted from the first byte when
 * the server is slow to answer, and from the start when it never answers at all.
 */
#include "platform/TransferPace.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = TransferPace::Clock;

// The received count is cumulative, so the pace must work out each window's amount from the
// difference between calls.
struct Step {
    std::chrono::milliseconds at;  // since the start
    std::uint64_t received;        // in all
    bool keeps;
};

// 1,000 bytes a second over windows of one second.
TEST(TransferPaceTest, FailsOnlyWhenAWholeWindowBroughtTooLittle) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a server that never answers fails one window after the start",
         {{0ms, 0, true}, {999ms, 0, true}, {1000ms, 0, false}}},
        {"a server that thinks, then sends fast, is judged from its first byte on",
         {{900ms, 0, true}, {950ms, 1, true}, {1900ms, 5000, true}, {2000ms, 6000, true}}},
        {"a trickle fails one window after its first byte",
         {{0ms, 1, true}, {500ms, 25, true}, {999ms, 50, true}, {1100ms, 55, false}}},
        {"a fast start does not excuse a later stall",
         {{0ms, 10, true}, {500ms, 900000, true}, {1400ms, 900000, true}, {1600ms, 900000, false}}},
        {"a steady kilobyte a second keeps the pace",
         {{0ms, 1, true},
          {1000ms, 1000, true},
          {2000ms, 2000, true},
          {3000ms, 3000, true},
          {4000ms, 4000, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Clock::time_point start{};
        // The start is passed in rather than read from the clock, so every step's time is exact.
        TransferPace pace(1000, 1s, start);
        // In the stall case, 1400ms still keeps the pace, because the window reaching back to
        // 400ms includes the burst seen at 500ms. At 1600ms the last full second brought nothing.
        for (const Step& step : c.steps)
            EXPECT_EQ(pace.Keeps(start + step.at, step.received), step.keeps) << step.at.count();
    }
}

}  // namespace
