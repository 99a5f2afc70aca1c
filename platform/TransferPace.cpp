#include "platform/TransferPace.h"

TransferPace::TransferPace(std::uint64_t minBytesPerSecond, std::chrono::milliseconds window,
                           Clock::time_point start)
    : m_minBytesPerWindow(minBytesPerSecond * static_cast<std::uint64_t>(window.count()) / 1000),
      m_window(window),
      m_start(start) {}

bool TransferPace::Keeps(Clock::time_point now, std::uint64_t received) {
    if (m_samples.empty()) {  // the body has not begun
        if (received == 0)
            return now - m_start < m_window;
        // The body began: the windows are counted from here, with nothing received before.
        m_samples.push_back({now, 0});
    }
    if (now - m_samples.back().time >= m_window / 16)
        m_samples.push_back({now, received});
    const Clock::time_point windowStart = now - m_window;
    while (m_samples.size() > 1 && m_samples[1].time <= windowStart)
        m_samples.pop_front();
    if (m_samples.front().time > windowStart)
        return true;  // less than a window since the first byte
    return received - m_samples.front().received >= m_minBytesPerWindow;
}
