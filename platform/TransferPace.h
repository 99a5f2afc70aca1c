#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

// Watches the progress of one transfer and tells when it has fallen below a minimum average
// rate: the first byte of the body must arrive within one window of the start, and from then
// on every window must bring at least minBytesPerSecond × the window's length. A server that
// trickles its head or its body, or that never answers, is caught one window after it fell
// behind, while a server that only thinks for a moment before sending is not.
class TransferPace {
public:
    using Clock = std::chrono::steady_clock;

    TransferPace(std::uint64_t minBytesPerSecond, std::chrono::milliseconds window,
                 Clock::time_point start);

    // Records that `received` bytes of the body have arrived in all by `now` (never less than
    // before). False when the transfer is too slow.
    bool Keeps(Clock::time_point now, std::uint64_t received);

private:
    struct Sample {
        Clock::time_point time;
        std::uint64_t received;
    };

    std::uint64_t m_minBytesPerWindow;
    std::chrono::milliseconds m_window;
    Clock::time_point m_start;
    // Progress at least a sixteenth of a window apart, oldest first, from the first byte of the
    // body on (empty before it); the first one lies at or before the start of the trailing
    // window once a window has passed.
    std::deque<Sample> m_samples;
};
