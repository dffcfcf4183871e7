/*
 * Turns a size, a pattern kind and a state into a cell: texts drawn from a seeded generator, the
 * cycle of calls that search them, and the checks with their expected results. BuildCell makes the
 * texts first, then hands over to the builder of the state, which appends to the calls and to a
 * parallel list naming each call's pattern. That list gives the mean bytes per call at the end.
 * Calls, checks and the list refer to the cell's texts, so no text may be added once a builder has
 * started.
 */
#include "sweep/SweepCells.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace quarvel::sweep {
namespace {

constexpr std::size_t CACHE_LINE = 64;

// The bytes of memory a search of the pattern touches: whole lines from
// the header to the last byte it must look at.
std::size_t TouchedBytes(const TSweepPattern& pattern) {
  // Rounded up to whole lines: a sum of 64 stays 64, one of 65 becomes 128.
  const std::size_t last = HEADER_SIZE + static_cast<std::size_t>(pattern.bytesExamined);
  return (last + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
}

// Relies on patternOf holding one entry per call, so a pattern called twice weighs twice.
double MeanBytes(const std::vector<TSweepCall>& calls, const std::vector<const TSweepPattern*>& patternOf) {
  double sum = 0;
  for (const TSweepPattern* pattern : patternOf) sum += static_cast<double>(pattern->bytesExamined);
  return calls.empty() ? 0 : sum / static_cast<double>(calls.size());
}

void CheckEveryPair(TSweepCell& cell) {
  for (const TSweepText& text : cell.texts)
    for (const TSweepPattern& pattern : text.patterns)
      cell.checks.push_back({{pattern.pattern.Handle(), text.text.Handle()}, pattern.expected,
                             static_cast<std::size_t>(pattern.pattern.Length())});
}

void BuildWarm(TSweepCell& cell, std::vector<const TSweepPattern*>& patternOf) {
  const TSweepText& text = cell.texts.front();
  for (const TSweepPattern& pattern : text.patterns) {
    cell.calls.push_back({pattern.pattern.Handle(), text.text.Handle()});
    patternOf.push_back(&pattern);
  }
  cell.footprintBytes = CopyStride(cell.size);
}

// Pairs are drawn with replacement, so some may repeat and others never come up; the checks still
// cover every pair.
void BuildUntrained(TSweepCell& cell, std::mt19937_64& random, std::vector<const TSweepPattern*>& patternOf) {
  std::vector<std::pair<const TSweepText*, const TSweepPattern*>> pairs;
  for (const TSweepText& text : cell.texts)
    for (const TSweepPattern& pattern : text.patterns) pairs.emplace_back(&text, &pattern);
  for (std::size_t k = 0; k < UNTRAINED_CALLS; ++k) {
    const auto& [text, pattern] = pairs[random() % pairs.size()];
    cell.calls.push_back({pattern->pattern.Handle(), text->text.Handle()});
    patternOf.push_back(pattern);
  }
  cell.footprintBytes = cell.texts.size() * CopyStride(cell.size);
}

void BuildCold(TSweepCell& cell, std::size_t coldBytes, std::mt19937_64& random,
               std::vector<const TSweepPattern*>& patternOf) {
  const TSweepText& text = cell.texts.front();
  const std::vector<TSweepPattern>& patterns = text.patterns;
  std::size_t touched = 0;
  for (const TSweepPattern& pattern : patterns) touched += TouchedBytes(pattern);
  // At least 1, as the copy count is divided by it; the pattern list itself must not be empty.
  const std::size_t meanTouched = std::max<std::size_t>(1, touched / patterns.size());
  const std::size_t stride = CopyStride(cell.size);
  // Enough copies to touch coldBytes in one pass: 64 MiB at 4 KiB touched per search asks for
  // 16384, but a stride of 256 KiB caps that at 4096 under the 1 GiB limit. The inner max keeps
  // the upper bound from falling below 2, which clamp requires.
  const std::size_t count =
      std::clamp<std::size_t>((coldBytes + meanTouched - 1) / meanTouched, 2, std::max<std::size_t>(2, COLD_MEMORY_LIMIT / stride));
  cell.copies = std::make_unique<TTextCopies>(text.text, count);
  cell.footprintBytes = count * stride;

  // The copies in a random order, so that no prefetcher can run ahead; each
  // call moves on to the next copy, and a copy comes round again only after
  // every other one.
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::shuffle(order.begin(), order.end(), random);
  const std::size_t patternCount = patterns.size();
  // With enough copies, one pass over them uses every pattern in turn. With fewer, each pattern
  // gets a whole pass: 2 copies and 3 patterns make 6 calls, with patterns 0, 0, 1, 1, 2, 2.
  const bool copyPerPattern = count >= patternCount;
  const std::size_t calls = copyPerPattern ? count : count * patternCount;
  for (std::size_t j = 0; j < calls; ++j) {
    const TSweepPattern& pattern = patterns[copyPerPattern ? j % patternCount : j / count];
    cell.calls.push_back({pattern.pattern.Handle(), cell.copies->Copy(order[j % count])});
    patternOf.push_back(&pattern);
  }
  // The copies hold the same bytes; the first and the last are checked.
  for (std::size_t copy : {std::size_t{0}, count - 1})
    for (const TSweepPattern& pattern : patterns)
      cell.checks.push_back({{pattern.pattern.Handle(), cell.copies->Copy(copy)}, pattern.expected,
                             static_cast<std::size_t>(pattern.pattern.Length())});
}

}  // namespace

TSweepCell BuildCell(std::size_t size, TPatternKind kind, TTextState state, uint64_t seed, std::size_t coldBytes) {
  TSweepCell cell;
  cell.size = size;
  cell.kind = kind;
  cell.state = state;
  // The texts take the first draws, so the same seed and size give the warm and cold states the
  // same text.
  std::mt19937_64 random(seed);
  // The size must not be zero. 4 KiB would allow 64 texts and is held to 16, 64 KiB gives 4, and 1
  // MiB gives 0, raised to 1.
  const std::size_t textCount =
      state == TTextState::Untrained ? std::clamp<std::size_t>(UNTRAINED_BYTES / size, 1, UNTRAINED_TEXTS) : 1;
  for (std::size_t t = 0; t < textCount; ++t) cell.texts.push_back(MakeSweepText(size, kind, random()));

  std::vector<const TSweepPattern*> patternOf;  // the pattern of each call
  switch (state) {
    case TTextState::Warm:
      BuildWarm(cell, patternOf);
      CheckEveryPair(cell);
      break;
    case TTextState::Untrained:
      BuildUntrained(cell, random, patternOf);
      CheckEveryPair(cell);
      break;
    case TTextState::Cold:
      BuildCold(cell, coldBytes, random, patternOf);
      break;
  }
  cell.bytesPerCall = MeanBytes(cell.calls, patternOf);
  return cell;
}

}  // namespace quarvel::sweep
