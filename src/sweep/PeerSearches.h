// The search routines a user would otherwise pick, each wrapped to the PosEx
// contract (Offset below 1, empty strings and a first candidate that would
// end beyond S give 0; else the 1-based position or 0) with the least
// overhead: one shared argument check, then the peer itself.
#pragma once

#include "candidates/CountedString.h"

namespace quarvel::peers {

int32_t PeerMemmem(CountedString SubStr, CountedString S, int32_t Offset);
int32_t PeerStringViewFind(CountedString SubStr, CountedString S, int32_t Offset);
int32_t PeerBoyerMooreHorspool(CountedString SubStr, CountedString S, int32_t Offset);
int32_t PeerNaiveLoop(CountedString SubStr, CountedString S, int32_t Offset);

// Returns 0 at once: the cost of the calling loop itself.
int32_t EmptyCandidate(CountedString SubStr, CountedString S, int32_t Offset);

struct TPeer {
  const char* name;
  TPosExFunction function;
  const char* key;  // how a command line names it
};
inline constexpr TPeer PEERS[] = {
    {"glibc memmem", PeerMemmem, "memmem"},
    {"std::string_view::find", PeerStringViewFind, "string_view"},
    {"std::search + boyer_moore_horspool", PeerBoyerMooreHorspool, "horspool"},
    {"naive byte loop", PeerNaiveLoop, "naive"},
};

}  // namespace quarvel::peers
