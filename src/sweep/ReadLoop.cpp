#include "sweep/ReadLoop.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace quarvel::sweep {
namespace {

// Independent accumulators in every loop, so that the loads never wait on
// each other: with one stream each takes every fourth load, with two
// streams two per stream, with four one.
constexpr int ACCUMULATORS = 4;
// How far ahead of its loads a prefetching stream asks for lines.
constexpr std::size_t PREFETCH_DISTANCE = 1024;
constexpr std::size_t LINE = 64;

template <std::size_t ALIGNMENT>
const char* AlignedAfter(const char* at) {
  return reinterpret_cast<const char*>((reinterpret_cast<std::uintptr_t>(at) + ALIGNMENT) & ~(std::uintptr_t{ALIGNMENT} - 1));
}

// Fewer bytes than one 16-byte load: one by one.
int32_t ReadBytes(const char* at, const char* end) {
  unsigned char seen = 0;
  for (; at < end; ++at) seen |= static_cast<unsigned char>(*at);
  return seen == 0;
}

// The body of every loop, for one width of loads. An unaligned load at each
// end covers the bytes outside the aligned middle, overlapping where it must
// (the bytes are only ORed together); the middle's loads are aligned, so
// that none is split across two cache lines. The middle is cut into STREAMS
// parts of whole steps, read side by side; what is left after the last part
// is read by one stream. A text too short for several streams goes to the
// one-stream loop of the same loads (ONE_STREAM), one shorter than a load
// to the loop of the next narrower loads (NARROWER).
#define READ_EVERY_BYTE(V, WIDTH, LOAD, LOADU, OR, ZERO, IS_ZERO, ONE_STREAM, NARROWER)                         \
  const char* end = S + LengthOf(S);                                                                             \
  constexpr std::size_t PER_STREAM = ACCUMULATORS / STREAMS;                                                    \
  constexpr std::size_t STEP = PER_STREAM * (WIDTH);                                                            \
  if (end - S < static_cast<std::ptrdiff_t>(WIDTH)) return NARROWER(SubStr, S, Offset);                         \
  if (STREAMS > 1 && end - S < static_cast<std::ptrdiff_t>(2 * STREAMS * STEP))                                 \
    return ONE_STREAM(SubStr, S, Offset);                                                                       \
  V accumulators[ACCUMULATORS] = {LOADU(S), LOADU(end - (WIDTH)), ZERO(), ZERO()};                              \
  const char* first = AlignedAfter<(WIDTH)>(S);                                                                 \
  const std::size_t part = static_cast<std::size_t>(end - first) / STREAMS / STEP * STEP;                       \
  for (std::size_t at = 0; at < part; at += STEP)                                                               \
    for (std::size_t stream = 0; stream < STREAMS; ++stream) {                                                  \
      const char* from = first + stream * part + at;                                                            \
      if constexpr (PREFETCH)                                                                                   \
        for (std::size_t line = 0; line < STEP; line += LINE)                                                   \
          _mm_prefetch(from + PREFETCH_DISTANCE + line, _MM_HINT_T0);                                           \
      for (std::size_t load = 0; load < PER_STREAM; ++load) {                                                   \
        V& accumulator = accumulators[stream * PER_STREAM + load];                                              \
        accumulator = OR(accumulator, LOAD(reinterpret_cast<const V*>(from + load * (WIDTH))));                 \
      }                                                                                                         \
    }                                                                                                           \
  for (const char* at = first + STREAMS * part; end - at >= static_cast<std::ptrdiff_t>(WIDTH); at += (WIDTH))  \
    accumulators[0] = OR(accumulators[0], LOAD(reinterpret_cast<const V*>(at)));                                \
  return IS_ZERO(OR(OR(accumulators[0], accumulators[1]), OR(accumulators[2], accumulators[3])))

int32_t ShorterThanSse2(CountedString, CountedString S, int32_t) { return ReadBytes(S, S + LengthOf(S)); }

__m128i LoadUnaligned128(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
bool AllZero128(__m128i all) { return _mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) == 0xFFFF; }

template <std::size_t STREAMS, bool PREFETCH>
int32_t ReadSse2(CountedString SubStr, CountedString S, int32_t Offset) {
  READ_EVERY_BYTE(__m128i, 16, _mm_load_si128, LoadUnaligned128, _mm_or_si128, _mm_setzero_si128, AllZero128,
                  (ReadSse2<1, false>), ShorterThanSse2);
}

[[gnu::target("avx2")]] inline __m256i LoadUnaligned256(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
[[gnu::target("avx2")]] inline bool AllZero256(__m256i all) { return _mm256_testz_si256(all, all) != 0; }

template <std::size_t STREAMS, bool PREFETCH>
[[gnu::target("avx2")]] int32_t ReadAvx2(CountedString SubStr, CountedString S, int32_t Offset) {
  READ_EVERY_BYTE(__m256i, 32, _mm256_load_si256, LoadUnaligned256, _mm256_or_si256, _mm256_setzero_si256,
                  AllZero256, (ReadAvx2<1, false>), (ReadSse2<1, false>));
}

[[gnu::target("avx512f")]] inline __m512i LoadUnaligned512(const char* at) { return _mm512_loadu_si512(at); }
[[gnu::target("avx512f")]] inline __m512i LoadAligned512(const __m512i* at) { return _mm512_load_si512(at); }
[[gnu::target("avx512f")]] inline bool AllZero512(__m512i all) { return _mm512_test_epi64_mask(all, all) == 0; }

template <std::size_t STREAMS, bool PREFETCH>
[[gnu::target("avx512f")]] int32_t ReadAvx512(CountedString SubStr, CountedString S, int32_t Offset) {
  READ_EVERY_BYTE(__m512i, 64, LoadAligned512, LoadUnaligned512, _mm512_or_si512, _mm512_setzero_si512,
                  AllZero512, (ReadAvx512<1, false>), (ReadAvx2<1, false>));
}

#undef READ_EVERY_BYTE

}  // namespace

std::vector<TReadLoop> RunnableReadLoops() {
  std::vector<TReadLoop> loops;
  if (__builtin_cpu_supports("avx512f")) {
    loops.push_back({"AVX-512, one stream", "AVX-512", ReadAvx512<1, false>});
    loops.push_back({"AVX-512, two streams", "AVX-512", ReadAvx512<2, false>});
  }
  if (__builtin_cpu_supports("avx2")) {
    loops.push_back({"AVX2, one stream", "AVX2", ReadAvx2<1, false>});
    loops.push_back({"AVX2, two streams", "AVX2", ReadAvx2<2, false>});
    loops.push_back({"AVX2, four streams", "AVX2", ReadAvx2<4, false>});
    loops.push_back({"AVX2, two streams, prefetching", "AVX2", ReadAvx2<2, true>});
  } else {
    loops.push_back({"SSE2, one stream", "SSE2", ReadSse2<1, false>});
    loops.push_back({"SSE2, two streams", "SSE2", ReadSse2<2, false>});
    loops.push_back({"SSE2, two streams, prefetching", "SSE2", ReadSse2<2, true>});
  }
  return loops;
}

}  // namespace quarvel::sweep
