// The reference candidate and the run-time library's two searches.
#pragma once

#include "candidates/CountedString.h"

namespace quarvel {

// Whole-string search: 0 when either string is empty or SubStr is longer
// than S, else the 1-based position of the first occurrence.
int32_t Pos(CountedString SubStr, CountedString S);

// The run-time library's own PosEx; the reference of the exhaustive
// case-sensitivity sweep. Same contract as every candidate.
int32_t RtlPosEx(CountedString SubStr, CountedString S, int32_t Offset);

}  // namespace quarvel

extern "C" int32_t PosEx_RTLFixed(quarvel::CountedString SubStr, quarvel::CountedString S, int32_t Offset);
