#include "stats/ShuffledOrder.h"

#include <numeric>
#include <utility>

namespace quarvel::stats {

uint64_t TShuffledOrder::Below(uint64_t bound) {
  // Draws at or above the largest multiple of bound are redrawn.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t draw = generator_();
  while (draw >= limit) draw = generator_();
  return draw % bound;
}

std::vector<std::size_t> TShuffledOrder::Next(std::size_t count) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Fisher-Yates from the back.
  for (std::size_t i = count; i > 1; --i) std::swap(order[i - 1], order[Below(i)]);
  return order;
}

uint64_t FreshSeed() {
  // 32 bits are plenty to tell runs apart and stay short to type back.
  std::random_device device;
  return device();
}

}  // namespace quarvel::stats
