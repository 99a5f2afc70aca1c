#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "bench/support/DeterministicChoices.h"

// Pieces shared by the benchmarks that build advisory feeds.

// An advisory's id ("<prefix>-<year>-<number>") and publication date ("YYYY-MM-DD"), drawn
// from the benchmark's choices.
struct AdvisoryStamp {
    AdvisoryStamp(DeterministicChoices& choose, const char* prefix, int number) {
        std::snprintf(id, sizeof id, "%s-%04u-%06d", prefix, 2018 + choose.Next(9), number);
        std::snprintf(date, sizeof date, "%04u-%02u-%02u", 2018 + choose.Next(9),
                      1 + choose.Next(12), 1 + choose.Next(28));
    }

    char id[32];
    char date[16];
};

// Appends one field of a record on its own indented line: "    <tag>parts...</tag>\n".
inline void AppendField(std::string& text, const char* tag,
                        std::initializer_list<const char*> parts) {
    text += "    <";
    text += tag;
    text += '>';
    for (const char* part : parts)
        text += part;
    text += "</";
    text += tag;
    text += ">\n";
}
