/*
 * A PosEx candidate for processors with AVX2.
 *
 * Strategy: for 32 start positions at once, compare the text byte under the
 * pattern's first byte and the text byte under its last byte with those two
 * bytes (two unaligned 32-byte loads, the second one n - 1 bytes further on).
 * A start where both agree is rare in most texts; only there are the bytes in
 * between compared. Long texts run through a loop that looks at 256 starts
 * per step, its loads of the first byte aligned: where the first byte does
 * not occur in those 256 bytes, one branch dismisses them before the bytes
 * under the last one are even loaded. Where it does occur, that step and
 * the starts after it, 2 KiB in all, are searched by three bytes at once
 * (first, middle and last, 64 starts per branch), a filter that leaves few
 * starts to verify even in a text made of the pattern's own letters; then
 * the quick loop takes over again. A text of at least 256 Ki starts is
 * first read in two halves side by side, two streams of lines from the
 * caches and memory instead of one, until either half holds the first
 * byte. A short text, whose characters all lie in the 16-byte block holding
 * its first one and the block after it (texts of up to 17 bytes always do),
 * is compared straight from those one or two aligned blocks, loaded into one
 * 256-bit register: on calls this short every instruction counts, so that
 * path is a single compare of each of the two bytes and a few bit operations
 * before the verification.
 *
 * Reads: the main loops only load bytes of the text's characters. The last
 * fewer than 32 starts are handled by loads placed inside the text's allowed
 * blocks (quarvel/posex.h): from the 16-byte block that holds its header to
 * the 16-byte block that holds its last character, so even a text whose last
 * character ends a page, with an inaccessible page behind it, is safe. The
 * bytes such a load picks up outside the characters are masked off.
 *
 * The library checks at load time whether the processor and the operating
 * system support AVX2 (and BMI2, which every processor with AVX2 has);
 * PosEx_SkipReason tells the test bench when they do not, so the candidate
 * is listed as "skipped: needs AVX2" instead of crashing on its first
 * instruction. Only the search itself is compiled for AVX2, so loading the
 * library is safe everywhere.
 */
#include <cpuid.h>
#include <immintrin.h>
#include <stddef.h>
#include <string.h>
#include <quarvel/posex.h>

#define BLOCK 32
#define WIDE_STEP (8 * BLOCK)
#define HEADER_SIZE 8
#define FEW_STARTS 4
#define PAIR_STEP (2 * BLOCK)
/* How far the three-byte filter runs once the first byte has occurred. */
#define STRETCH 2048
/* From this many starts on, the quick loop reads two streams. */
#define TWO_STREAMS_FROM (256 * 1024)

/* Set by the library's constructor. */
static int avx2_usable;

/* AVX2 needs the processor's flag and the operating system's consent to
   save the 256-bit registers (OSXSAVE, and XCR0 holding the SSE and AVX
   state bits). The short-text path also uses BMI2's bit instructions. */
static int DetectAvx2(void) {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  const unsigned OSXSAVE = 1u << 27, AVX = 1u << 28;
  if ((ecx & (OSXSAVE | AVX)) != (OSXSAVE | AVX)) return 0;
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  const unsigned XMM_YMM_STATE = 0x6;
  if ((xcr0_low & XMM_YMM_STATE) != XMM_YMM_STATE) return 0;
  if (__get_cpuid_max(0, NULL) < 7) return 0;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  const unsigned AVX2 = 1u << 5, BMI2 = 1u << 8;
  return (ebx & (AVX2 | BMI2)) == (AVX2 | BMI2);
}

__attribute__((constructor)) static void CheckProcessorAtLoad(void) { avx2_usable = DetectAvx2(); }

QUARVEL_POSEX_EXPORT const char *PosEx_SkipReason(void) { return avx2_usable ? NULL : "needs AVX2"; }

static inline uint64_t Load64(const char *at) {
  uint64_t value;
  memcpy(&value, at, sizeof value);
  return value;
}

static inline uint32_t Load32(const char *at) {
  uint32_t value;
  memcpy(&value, at, sizeof value);
  return value;
}

static inline uint16_t Load16(const char *at) {
  uint16_t value;
  memcpy(&value, at, sizeof value);
  return value;
}

/* Whether `length` (below BLOCK) bytes at `text` equal those at `middle`.
   Compared in words that stay inside those bytes, the last word
   overlapping the one before; general-purpose registers only, so that the
   short-text path never touches a 256-bit register. */
static inline int ShortEqual(const char *text, const char *middle, size_t length) {
  if (length >= 8) {
    for (size_t k = 0; k + 8 < length; k += 8)
      if (Load64(text + k) != Load64(middle + k)) return 0;
    return Load64(text + length - 8) == Load64(middle + length - 8);
  }
  if (length >= 4) return Load32(text) == Load32(middle) && Load32(text + length - 4) == Load32(middle + length - 4);
  if (length >= 2) return Load16(text) == Load16(middle) && Load16(text + length - 2) == Load16(middle + length - 2);
  return length == 0 || text[0] == middle[0];
}

/* Whether the pattern's bytes 1 .. n-2 equal the text's from `at` on (the
   first and the last byte are already known to match). */
__attribute__((target("avx2"))) static inline int MiddleMatches(const char *at, const char *pattern, int32_t n) {
  const char *text = at + 1, *middle = pattern + 1;
  const size_t length = n > 2 ? (size_t)n - 2 : 0;
  if (length < BLOCK) return ShortEqual(text, middle, length);
  for (size_t k = 0; k + BLOCK < length; k += BLOCK) {
    const __m256i differ = _mm256_xor_si256(_mm256_loadu_si256((const __m256i *)(text + k)),
                                            _mm256_loadu_si256((const __m256i *)(middle + k)));
    if (!_mm256_testz_si256(differ, differ)) return 0;
  }
  const __m256i differ = _mm256_xor_si256(_mm256_loadu_si256((const __m256i *)(text + length - BLOCK)),
                                          _mm256_loadu_si256((const __m256i *)(middle + length - BLOCK)));
  return _mm256_testz_si256(differ, differ);
}

/* Bits j of `mask` are start positions start + j; returns the first whose
   pattern matches, as a 1-based result, or 0. */
__attribute__((target("avx2"))) static inline int32_t FirstVerified(uint64_t mask, const char *text, size_t start, const char *pattern, int32_t n) {
  while (mask != 0) {
    const size_t at = start + (size_t)__builtin_ctzll(mask);
    if (MiddleMatches(text + at, pattern, n)) return (int32_t)at + 1;
    mask &= mask - 1;
  }
  return 0;
}

/* Bit j is set where text[from + j] equals the broadcast byte, for j below
   the `count` (1 to 31) bytes wanted, all of them characters of the text. The
   load lies inside the text's allowed blocks: it starts at `from` unless
   that would run past the block holding the last character, in which case
   it ends with that block. A text too short for a 32-byte load there (its
   header and characters share one 16-byte block) gets a 16-byte load of
   that block. */
__attribute__((target("avx2"))) static inline uint32_t WindowMask(const char *text, int32_t m, size_t from,
                                                                   size_t count, __m256i byte) {
  const uintptr_t first_allowed = ((uintptr_t)text - HEADER_SIZE) & ~(uintptr_t)15;
  const uintptr_t end_allowed = (((uintptr_t)text + (uintptr_t)m - 1) | 15) + 1;
  const uintptr_t wanted = (uintptr_t)text + from;
  uint32_t equal;
  size_t shift;
  if (end_allowed - first_allowed >= BLOCK) {
    const uintptr_t load_at = wanted + BLOCK <= end_allowed ? wanted : end_allowed - BLOCK;
    const __m256i bytes = _mm256_loadu_si256((const __m256i *)load_at);
    equal = (uint32_t)_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, byte));
    shift = wanted - load_at;
  } else {
    const __m128i bytes = _mm_load_si128((const __m128i *)first_allowed);
    equal = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm256_castsi256_si128(byte)));
    shift = wanted - first_allowed;
  }
  return (equal >> shift) & ((1u << count) - 1);
}

__attribute__((target("avx2"))) static inline __m256i BlockEqual(const char *text, size_t at, __m256i byte) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256((const __m256i *)(text + at)), byte);
}

/* The 32 starts from `at`: first and last byte both equal. */
__attribute__((target("avx2"))) static inline __m256i BlockHits(const char *text, size_t at, int32_t n,
                                                                 __m256i first, __m256i last) {
  return _mm256_and_si256(BlockEqual(text, at, first), BlockEqual(text, at + (size_t)n - 1, last));
}

__attribute__((target("avx2"))) static inline uint32_t MaskOf(__m256i hits) { return (uint32_t)_mm256_movemask_epi8(hits); }

/* Where the next block starts once the first one is done: the first start
   whose byte lies on a 32-byte boundary after `at`, so that the loads of the
   first byte never straddle two cache lines. */
static inline size_t AlignedNext(const char *text, size_t at) {
  const uintptr_t next = ((uintptr_t)text + at + BLOCK) & ~(uintptr_t)(BLOCK - 1);
  return (size_t)(next - (uintptr_t)text);
}

/* Fewer than 32 starts, from `at` up to `end`: loads placed inside the
   text's allowed blocks (WindowMask). */
__attribute__((target("avx2"))) static inline int32_t FindInShortRange(const char *pattern, int32_t n,
                                                                       const char *text, int32_t m, size_t at,
                                                                       size_t end) {
  const size_t count = end - at;
  const uint32_t mask = WindowMask(text, m, at, count, _mm256_set1_epi8(pattern[0])) &
                        WindowMask(text, m, at + (size_t)n - 1, count, _mm256_set1_epi8(pattern[n - 1]));
  return mask != 0 ? FirstVerified(mask, text, at, pattern, n) : 0;
}

/* A text whose characters all lie in the 16-byte block holding the first
   one and the block after it: both blocks in one 256-bit register, the
   second one repeating the first when the last character lies in the first
   block (the block after it may then lie in an inaccessible page). Bit j of
   the masks, shifted down to the text's place in its block, is start at + j,
   for the starts from at up to the last one. */
__attribute__((target("avx2,bmi2"))) static inline int32_t FindInTwoBlocks(const char *pattern, int64_t n,
                                                                           const char *text, int64_t m,
                                                                           int64_t at) {
  const uintptr_t skew = (uintptr_t)text & 15;
  const char *low = text - skew;
  const char *high = skew + (uintptr_t)m > 16 ? low + 16 : low;
  const __m256i blocks = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128((const __m128i *)low)),
                                                 _mm_load_si128((const __m128i *)high), 1);
  const uint32_t firsts = MaskOf(_mm256_cmpeq_epi8(blocks, _mm256_set1_epi8(pattern[0])));
  const uint32_t lasts = MaskOf(_mm256_cmpeq_epi8(blocks, _mm256_set1_epi8(pattern[n - 1])));
  const uint32_t from = (uint32_t)(skew + (uintptr_t)at);
  const uint32_t starts = (uint32_t)(m - n - at + 1);
  uint32_t mask = (firsts >> from) & (lasts >> (from + (uint32_t)n - 1)) & _bzhi_u32(~0u, starts);
  for (; mask != 0; mask &= mask - 1) {
    const int64_t start = at + __builtin_ctz(mask);
    if (n <= 2 || ShortEqual(text + start + 1, pattern + 1, (size_t)n - 2)) return (int32_t)start + 1;
  }
  return 0;
}

/* Bit j of the result: start at + j has the pattern's first, middle and
   last byte, for the 32 starts from `at`. */
__attribute__((target("avx2"))) static inline __m256i TripleHits(const char *text, size_t at, size_t middle,
                                                                  size_t last_at, __m256i first, __m256i mid,
                                                                  __m256i last) {
  return _mm256_and_si256(_mm256_and_si256(BlockEqual(text, at, first), BlockEqual(text, at + middle, mid)),
                          BlockEqual(text, at + last_at, last));
}

/* Starts from `at` up to `stop`, a whole number of PAIR_STEPs apart and no
   further than the last start: each step compares the text under the
   pattern's first, middle and last byte for 64 starts. Where the first byte
   is common (a text of letters), this filter leaves few starts to verify:
   three bytes agree by chance far less often than two. */
__attribute__((target("avx2"), noinline)) static int32_t FindByThreeBytes(const char *pattern, int32_t n,
                                                                         const char *text, size_t at,
                                                                         size_t stop) {
  const size_t middle = (size_t)n / 2, last_at = (size_t)n - 1;
  const __m256i first = _mm256_set1_epi8(pattern[0]);
  const __m256i mid = _mm256_set1_epi8(pattern[middle]);
  const __m256i last = _mm256_set1_epi8(pattern[last_at]);
  for (; at < stop; at += PAIR_STEP) {
    const __m256i low = TripleHits(text, at, middle, last_at, first, mid, last);
    const __m256i high = TripleHits(text, at + BLOCK, middle, last_at, first, mid, last);
    const __m256i any = _mm256_or_si256(low, high);
    if (__builtin_expect(!_mm256_testz_si256(any, any), 0)) {
      const uint64_t mask = (uint64_t)MaskOf(low) | (uint64_t)MaskOf(high) << BLOCK;
      const int32_t found = FirstVerified(mask, text, at, pattern, n);
      if (found != 0) return found;
    }
  }
  return 0;
}

/* Where the byte in `first` occurs among the WIDE_STEP bytes at `at`, which
   lie on a 32-byte boundary, folded into one block's mask. */
__attribute__((target("avx2"))) static inline __m256i FirstByteInStep(const char *text, size_t at, __m256i first) {
  const __m256i e0 = BlockEqual(text, at, first), e1 = BlockEqual(text, at + BLOCK, first);
  const __m256i e2 = BlockEqual(text, at + 2 * BLOCK, first), e3 = BlockEqual(text, at + 3 * BLOCK, first);
  const __m256i e4 = BlockEqual(text, at + 4 * BLOCK, first), e5 = BlockEqual(text, at + 5 * BLOCK, first);
  const __m256i e6 = BlockEqual(text, at + 6 * BLOCK, first), e7 = BlockEqual(text, at + 7 * BLOCK, first);
  return _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3)),
                         _mm256_or_si256(_mm256_or_si256(e4, e5), _mm256_or_si256(e6, e7)));
}

/* Whether the first byte occurs in the step at `at`: one branch for 256
   bytes. */
__attribute__((target("avx2"))) static inline int FirstByteOccurs(const char *text, size_t at, __m256i first) {
  return MaskOf(FirstByteInStep(text, at, first)) != 0;
}

/* Whether it occurs in the step at `a` or in the one at `b`. */
__attribute__((target("avx2"))) static inline int FirstByteOccursInEither(const char *text, size_t a, size_t b,
                                                                           __m256i first) {
  return MaskOf(_mm256_or_si256(FirstByteInStep(text, a, first), FirstByteInStep(text, b, first))) != 0;
}

/* Starts from `next`, on a 32-byte boundary, up to `end`, exclusive. */
__attribute__((target("avx2"))) static inline int32_t FindFromBoundary(const char *pattern, int32_t n,
                                                                        const char *text, int32_t m, size_t next,
                                                                        size_t end, __m256i first, __m256i last) {
  uint32_t mask;
  int32_t found;
  /* Where the first byte is rare, the bytes under it alone dismiss 256
     starts at a time. Where it occurs, that step and a stretch after it
     are searched by three bytes; past the stretch the first byte is tried
     alone again, so a text where it is rare but not absent keeps the quick
     loop. */
  while (next + WIDE_STEP <= end) {
    /* Expected not to occur: the common path goes on to the next step. */
    if (__builtin_expect(!FirstByteOccurs(text, next, first), 1)) {
      next += WIDE_STEP;
      continue;
    }
    const size_t whole_steps = (end - next) & ~(size_t)(PAIR_STEP - 1);
    const size_t stop = next + (whole_steps < STRETCH ? whole_steps : STRETCH);
    if ((found = FindByThreeBytes(pattern, n, text, next, stop)) != 0) return found;
    next = stop;
  }
  for (; next + BLOCK <= end; next += BLOCK)
    if ((mask = MaskOf(BlockHits(text, next, n, first, last))) != 0 &&
        (found = FirstVerified(mask, text, next, pattern, n)) != 0)
      return found;
  return next < end ? FindInShortRange(pattern, n, text, m, next, end) : 0;
}

/* Starts from `start` (with at least BLOCK of them) up to `end`, exclusive,
   for patterns of any length n >= 1. */
__attribute__((target("avx2"), noinline)) static int32_t FindInLongText(const char *pattern, int32_t n,
                                                                       const char *text, int32_t m, size_t start,
                                                                       size_t end) {
  const __m256i first = _mm256_set1_epi8(pattern[0]);
  const __m256i last = _mm256_set1_epi8(pattern[n - 1]);
  uint32_t mask;
  int32_t found;

  /* One unaligned block, then aligned ones. */
  if ((mask = MaskOf(BlockHits(text, start, n, first, last))) != 0 &&
      (found = FirstVerified(mask, text, start, pattern, n)) != 0)
    return found;
  size_t next = AlignedNext(text, start);

  /* A long text is first dismissed in two halves read side by side: two
     streams keep more lines on their way from the caches and memory than
     one. The pair stops where either half holds the first byte; the first
     half is then searched from there, and the second from where its own
     stream stopped, the starts before that being known to lack the byte. */
  if (end - next >= TWO_STREAMS_FROM) {
    const size_t half = ((end - next) / 2) & ~(size_t)(WIDE_STEP - 1), mid = next + half;
    size_t a = next;
    while (a < mid && !FirstByteOccursInEither(text, a, a + half, first)) a += WIDE_STEP;
    if (a < mid && (found = FindFromBoundary(pattern, n, text, m, a, mid, first, last)) != 0) return found;
    next = a + half;
  }
  return FindFromBoundary(pattern, n, text, m, next, end, first, last);
}

/* Texts beyond two 16-byte blocks: long ones run through the vector loops,
   while a few starts are quicker tried one by one than set up for a vector.
   Out of line, so that the short-text path of PosEx needs no more
   registers than its own. */
__attribute__((target("avx2"), noinline)) static int32_t FindInLongerText(const char *pattern, int32_t n,
                                                                         const char *text, int32_t m, size_t at,
                                                                         size_t end) {
  if (end - at >= BLOCK) return FindInLongText(pattern, n, text, m, at, end);
  if (end - at > FEW_STARTS) return FindInShortRange(pattern, n, text, m, at, end);
  for (size_t start = at; start < end; ++start)
    if (text[start] == pattern[0] && text[start + (size_t)n - 1] == pattern[n - 1] &&
        MiddleMatches(text + start, pattern, n))
      return (int32_t)start + 1;
  return 0;
}

QUARVEL_POSEX_EXPORT __attribute__((target("avx2,bmi2"))) int32_t PosEx(QuarvelCountedString SubStr,
                                                                        QuarvelCountedString S, int32_t Offset) {
  if (SubStr == NULL || S == NULL) return 0;
  /* In 64 bits nothing wraps; the last comparison covers an empty S, a
     pattern longer than S and an Offset beyond the last start. */
  const int64_t n = quarvel_length(SubStr), m = quarvel_length(S), at = (int64_t)Offset - 1;
  if (n <= 0 || at < 0 || at > m - n) return 0;
  /* Short texts straight from their one or two blocks, the rest out of line. */
  if (((uintptr_t)S & 15) + (uintptr_t)m <= BLOCK) return FindInTwoBlocks(SubStr, n, S, m, at);
  return FindInLongerText(SubStr, (int32_t)n, S, (int32_t)m, (size_t)at, (size_t)(m - n) + 1);
}
