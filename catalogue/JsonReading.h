#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tolvane {

// The events of a JSON text, as the file formats read them.
using JsonEvents = nlohmann::json_sax<nlohmann::json>;

// How a reading ended.
struct JsonReading {
    bool complete = false;    // read to its end, well formed, and every event accepted
    bool unreadable = false;  // the file could not be read, or its copy not written
    std::string error;        // what is wrong with the text, with its line and column; empty when
                              // `events` ended the reading itself (an error of its own, or enough read)
};

// Reads the JSON text of `file` in blocks, as events for `events` (and a copy
// of each block into `copy`, when given). Both file formats refuse what the
// parser lets through: a key repeated in one object. A syntax error, a
// repeated key and a number out of range name their line and column.
JsonReading ReadJsonEvents(std::FILE* file, std::FILE* copy, JsonEvents& events);

// Reads a JSON text held in memory as events for `events`, refusing a
// repeated key as ReadJsonEvents does: true when it is well formed and every
// event was accepted. It says nothing of what is wrong.
bool ReadJsonText(std::string_view text, JsonEvents& events);

// Whether a text starts with a UTF-16 byte-order mark (little or big endian).
bool StartsWithUtf16Mark(const char* text, std::size_t size);

// Up to `size` bytes of `file`, read through interruptions unless a stop
// was requested (then none: the text ends there, unfinished); fewer at its
// end, and with the file's error set when it could not be read.
std::size_t ReadFileBlock(std::FILE* file, char* into, std::size_t size);

}  // namespace tolvane
