#pragma once

#include <cstddef>
#include <cstdint>

// A deterministic stream of choices for generating benchmark input, so that every run of a
// benchmark works on the same text.
class DeterministicChoices {
public:
    explicit DeterministicChoices(uint64_t seed) : m_state(seed) {}

    // A number from 0 to range - 1.
    uint32_t Next(uint32_t range) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(m_state >> 33) % range;
    }

    template <size_t N>
    const char* Pick(const char* const (&words)[N]) {
        return words[Next(N)];
    }

private:
    uint64_t m_state;
};
