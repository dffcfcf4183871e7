// Bounds and sizes of the validation tests. Every loop of a test runs upward
// through its inclusive range.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarvel {

// Test 2: patterns [K] against texts [J], K and J both 1..255.
inline constexpr int32_t VALIDATE2MIN = 1;
inline constexpr int32_t VALIDATE2MAX = 255;
// Test 3: [K] in [J W], all three 0..75.
inline constexpr int32_t VALIDATE3MIN = 0;
inline constexpr int32_t VALIDATE3MAX = 75;
// Test 4: [K Q] in [J W], all four 90..115.
inline constexpr int32_t VALIDATE4MIN = 90;
inline constexpr int32_t VALIDATE4MAX = 115;
// Test 5: [K] in [J W Q], all four 0..20.
inline constexpr int32_t VALIDATE5MIN = 0;
inline constexpr int32_t VALIDATE5MAX = 20;
// Test 6: [K] in [J W Q T]; these bound the outermost loop (T) only.
inline constexpr int32_t VALIDATE6MIN1 = 0;
inline constexpr int32_t VALIDATE6MAX1 = 45;
// Test 7: [K] in [J W Q T R], all six 55..60.
inline constexpr int32_t VALIDATE7MIN1 = 55;
inline constexpr int32_t VALIDATE7MAX1 = 60;

// Test 12: byte K in the text J, J-1, ..., 0.
inline constexpr int32_t VALIDATE12MIN = 0;
inline constexpr int32_t VALIDATE12MAX = 255;
// Test 13: growing pattern and text over K and J.
inline constexpr int32_t VALIDATE13MIN = 0;
inline constexpr int32_t VALIDATE13MAX = 55;
// Test 14: the construction of test 13, tried at every offset.
inline constexpr int32_t VALIDATE14MIN = 0;
inline constexpr int32_t VALIDATE14MAX = 15;
// Test 15: K copies of byte J; K is the pattern length.
inline constexpr int32_t VALIDATE15MIN1 = 1;
inline constexpr int32_t VALIDATE15MAX1 = 15;
inline constexpr int32_t VALIDATE15MIN2 = 0;
inline constexpr int32_t VALIDATE15MAX2 = 255;
// Test 17: patterns of 1..15 letters TESTCHAR in random texts of 258 bytes
// without that letter.
inline constexpr char TESTCHAR = 'A';
inline constexpr int32_t VALIDATE17MAX1 = 15;
inline constexpr int32_t VALIDATE17MAX2 = 258;
// Test 18: random patterns of 1..2500 bytes searched in themselves.
inline constexpr int32_t VALIDATE18MAX = 2500;
// Test 19: 2000 steps of growing pattern and text.
inline constexpr int32_t VALIDATE19MAX = 2000;

// Test 20: two strings that fill whole pages of a nine-page block.
inline constexpr std::size_t PAGE_SIZE = 4096;
inline constexpr std::size_t PAGE_COUNT_SUBSTR = 1;
inline constexpr std::size_t PAGE_COUNT_S = 3;
inline constexpr std::size_t MEMBLOCK_SIZE = 36864;
inline constexpr int32_t SUBSTR_LENGTH = 4088;
inline constexpr int32_t S_LENGTH = 12280;

// Random bytes a validation draws when it passes: one per step of tests 13
// and 14, one per text byte of test 17, one per step of test 18, two per
// step of test 19. A failing validation stops early and draws fewer.
inline constexpr uint32_t VALIDATION_DRAWS_PER_PASSING_RUN =
    (VALIDATE13MAX - VALIDATE13MIN + 1) * (VALIDATE13MAX - VALIDATE13MIN + 1) +
    (VALIDATE14MAX - VALIDATE14MIN + 1) * (VALIDATE14MAX - VALIDATE14MIN + 1) + VALIDATE17MAX1 * VALIDATE17MAX2 +
    VALIDATE18MAX + 2 * VALIDATE19MAX;

}  // namespace quarvel
