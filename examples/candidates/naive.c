/*
 * The simplest correct PosEx candidate: try every start position from
 * Offset on and compare the pattern byte by byte. Copy this file to start
 * your own candidate; quarvel/posex.h says what the strings look like and
 * which bytes may be read.
 *
 * Build and run:
 *     cc -O2 -shared -fPIC -I<prefix>/include -o naive.so naive.c
 *     quarvel-cli validate --candidate ./naive.so
 *     quarvel-cli bench --candidate ./naive.so
 */
#include <quarvel/posex.h>

QUARVEL_POSEX_EXPORT int32_t PosEx(QuarvelCountedString SubStr, QuarvelCountedString S, int32_t Offset) {
  const int32_t n = quarvel_length(SubStr);
  const int32_t m = quarvel_length(S);
  /* Empty strings and offsets below 1 give 0; so does a pattern that cannot
     fit from Offset on. Offset - 1 cannot wrap once Offset >= 1. */
  if (n <= 0 || m <= 0 || Offset < 1 || n > m || Offset - 1 > m - n) return 0;

  /* 0-based start positions from Offset - 1 up to the last one, m - n. */
  for (int32_t start = Offset - 1; start <= m - n; ++start) {
    int32_t matched = 0;
    while (matched < n && S[start + matched] == SubStr[matched]) ++matched;
    if (matched == n) return start + 1;
  }
  return 0;
}
