// Whether a process that failed was at its memory limit, and the words that
// say so: a candidate that ran out of memory is told from one that crashed
// for another reason.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::platform {

// " (out of memory: its limit is 256 MiB)" when peakBytes, a process's
// largest resident size, came within a tenth of limitBytes (the resident
// size stays below what the limit counts, which includes memory reserved
// and never touched); empty otherwise.
std::string OutOfMemoryNote(uint64_t peakBytes, uint64_t limitBytes);

// " (out of memory: its limit is 256 MiB)" for a limit of 256 MiB; empty for
// none (0).
std::string OutOfMemoryText(uint64_t limitBytes);

// The calling process's limit of writable memory (RLIMIT_DATA) when it
// leaves less than a tenth of it to map, which the process is asked
// directly; 0 otherwise, and without a limit.
uint64_t OwnExhaustedMemoryLimit();

// OutOfMemoryText of that: the note for the calling process.
std::string OwnOutOfMemoryNote();

}  // namespace quarvel::platform
