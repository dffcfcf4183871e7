#include "sweep/ReadLoop.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace quarvel::sweep {
namespace {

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

// Four independent accumulators keep the loads from waiting on each other.
// The loads in the middle are aligned, so that none is split across two
// cache lines; an unaligned load at each end covers the rest, overlapping
// where it must (the bytes are only ORed together).
int32_t ReadEveryByteSse2(CountedString, CountedString S, int32_t) {
  const char* end = S + LengthOf(S);
  if (end - S < 16) return ReadBytes(S, end);
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), c = _mm_setzero_si128(), d = c;
  const char* at = AlignedAfter<16>(S);
  for (; end - at >= 64; at += 64) {
    a = _mm_or_si128(a, _mm_load_si128(reinterpret_cast<const __m128i*>(at)));
    b = _mm_or_si128(b, _mm_load_si128(reinterpret_cast<const __m128i*>(at + 16)));
    c = _mm_or_si128(c, _mm_load_si128(reinterpret_cast<const __m128i*>(at + 32)));
    d = _mm_or_si128(d, _mm_load_si128(reinterpret_cast<const __m128i*>(at + 48)));
  }
  for (; end - at >= 16; at += 16) a = _mm_or_si128(a, _mm_load_si128(reinterpret_cast<const __m128i*>(at)));
  const __m128i all = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) == 0xFFFF;
}

[[gnu::target("avx2")]] int32_t ReadEveryByteAvx2(CountedString SubStr, CountedString S, int32_t Offset) {
  const char* end = S + LengthOf(S);
  if (end - S < 32) return ReadEveryByteSse2(SubStr, S, Offset);
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(S));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end - 32)), c = _mm256_setzero_si256(), d = c;
  const char* at = AlignedAfter<32>(S);
  for (; end - at >= 128; at += 128) {
    a = _mm256_or_si256(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(at)));
    b = _mm256_or_si256(b, _mm256_load_si256(reinterpret_cast<const __m256i*>(at + 32)));
    c = _mm256_or_si256(c, _mm256_load_si256(reinterpret_cast<const __m256i*>(at + 64)));
    d = _mm256_or_si256(d, _mm256_load_si256(reinterpret_cast<const __m256i*>(at + 96)));
  }
  for (; end - at >= 32; at += 32) a = _mm256_or_si256(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(at)));
  const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  return _mm256_testz_si256(all, all);
}

}  // namespace

TReadLoop ChooseReadLoop() { return RunnableReadLoops().front(); }

std::vector<TReadLoop> RunnableReadLoops() {
  std::vector<TReadLoop> loops;
  if (__builtin_cpu_supports("avx2")) loops.push_back({"read bandwidth (AVX2 loads)", "AVX2", ReadEveryByteAvx2});
  loops.push_back({"read bandwidth (SSE2 loads)", "SSE2", ReadEveryByteSse2});
  return loops;
}

}  // namespace quarvel::sweep
