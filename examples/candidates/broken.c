/*
 * A candidate with a classic off-by-one: it tries one start position too
 * many, so its last comparison reads the byte just after the text (the
 * terminator position) and lets it decide the result. A pattern whose last
 * byte equals that byte - a zero, in most strings - is then "found" where
 * the text has already ended. The test bench must report it as Failed.
 */
#include <quarvel/posex.h>

QUARVEL_POSEX_EXPORT int32_t PosEx(QuarvelCountedString SubStr, QuarvelCountedString S, int32_t Offset) {
  const int32_t n = quarvel_length(SubStr);
  const int32_t m = quarvel_length(S);
  if (n <= 0 || m <= 0 || Offset < 1 || n > m + 1 || Offset - 1 > m - n + 1) return 0;

  /* The fault: "<= m - n + 1" instead of "<= m - n". */
  for (int32_t start = Offset - 1; start <= m - n + 1; ++start) {
    int32_t matched = 0;
    while (matched < n && S[start + matched] == SubStr[matched]) ++matched;
    if (matched == n) return start + 1;
  }
  return 0;
}
