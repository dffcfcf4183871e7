// Placement of the four copies of a candidate written in C++: one
// always-inline body and four entry functions, each on a 16-byte boundary
// preceded by 0, 4, 8 or 12 no-operation bytes, so the entries fall on the
// residues 0, 4, 8 and 12 modulo 16. The sources are compiled without loop,
// jump or label alignment (see quarvel_candidate_cxx_sources) so the copies
// are the same bytes.
#pragma once

#include "candidates/CountedString.h"

#define QUARVEL_PLACED_COPY(name, nops, body)                                              \
  extern "C" {                                                                             \
  [[gnu::aligned(16), gnu::patchable_function_entry(nops, nops)]] int32_t name(            \
      quarvel::CountedString SubStr, quarvel::CountedString S, int32_t Offset) {           \
    return body(SubStr, S, Offset);                                                        \
  }                                                                                        \
  }

#define QUARVEL_PLACED_COPIES(name, body)   \
  QUARVEL_PLACED_COPY(name##_a, 0, body)    \
  QUARVEL_PLACED_COPY(name##_b, 4, body)    \
  QUARVEL_PLACED_COPY(name##_c, 8, body)    \
  QUARVEL_PLACED_COPY(name##_d, 12, body)
