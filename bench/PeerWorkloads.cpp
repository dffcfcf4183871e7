#include "bench/PeerWorkloads.h"

#include <iterator>
#include <random>

#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"
#include "harness/HarnessGlobals.h"

namespace quarvel::bench {
namespace {

constexpr std::size_t TEXT_SIZES[] = {64 * 1024, 1024 * 1024};
// The program's own two workloads: the first half of the benchmark table at
// these offsets, then the second half at those.
constexpr int32_t SUB_BENCHMARK_1_OFFSETS[] = {1, 2, 3, 4};
constexpr int32_t SUB_BENCHMARK_2_OFFSETS[] = {1, 2, 3, 4, 5, 7, 11};
constexpr std::size_t PATTERN_LENGTHS[] = {1, 2, 4, 8, 16, 64};
// A one-letter pattern from the text's letters would be found at once.
constexpr std::size_t MIN_ALPHABET_PATTERN = 2;

std::string RandomLetters(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>(letter(random));
  return text;
}

// text followed by pattern, with every earlier occurrence of pattern broken
// by moving its first letter to the next one, so that the pattern first
// occurs at the end. A change can complete an occurrence that starts a
// little earlier, so the search resumes one pattern length back.
std::string EndingWithOnlyMatch(const std::string& text, const std::string& pattern) {
  std::string joined = text + pattern;
  for (std::size_t at = joined.find(pattern); at < text.size();
       at = joined.find(pattern, at >= pattern.size() ? at - pattern.size() : 0)) {
    char& first = joined[at];
    first = first == 'z' ? 'a' : static_cast<char>(first + 1);
  }
  return joined;
}

TWorkload SingleSearch(std::string name, const std::string& pattern, const std::string& text) {
  TWorkload workload{std::move(name), {}, static_cast<int64_t>(text.size()), {}, 0};
  workload.strings = {SharedString(pattern), SharedString(text)};
  workload.calls.push_back({workload.strings[0].Handle(), workload.strings[1].Handle(), 1});
  return workload;
}

template <std::size_t N>
TWorkload TablePass(std::string name, int subBenchmark, std::size_t first, std::size_t end,
                    const int32_t (&offsets)[N]) {
  TWorkload workload{std::move(name), {}, 0, {}, subBenchmark};
  for (std::size_t k = first; k < end; ++k)
    for (int32_t offset : offsets) workload.calls.push_back({SubStrArray[k].Handle(), StringArray[k].Handle(), offset});
  return workload;
}

// The offsets here and the engine's workloads must describe the same calls.
static_assert(std::size(SUB_BENCHMARK_1_OFFSETS) == workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY);
static_assert(std::size(SUB_BENCHMARK_2_OFFSETS) == workloads::TSubBenchmark2Workload::CALLS_PER_ENTRY);

int64_t RunSubBenchmarkPass(TPosExFunction candidate, int subBenchmark) {
  // The table does not change here: its copies, once made, stay current.
  static const workloads::TTableCopies& copies = workloads::PrepareTableCopies();
  const TCurrentCandidate current(candidate);
  volatile uint32_t slots[workloads::TSubBenchmark2Workload::SLOTS] = {};
  const std::size_t half = SubStrArray.size() / 2;
  const uint64_t digest =
      subBenchmark == 1
          ? workloads::RunPasses(workloads::TSubBenchmark1Workload{}, copies, 1, 0, half, slots, ANSWER_FOLD_START)
          : workloads::RunPasses(workloads::TSubBenchmark2Workload{}, copies, 1, half, StringArray.size(), slots,
                                 ANSWER_FOLD_START);
  int64_t sink = static_cast<int64_t>(digest & 1);
  for (const volatile uint32_t& slot : slots) sink += slot;
  return sink;
}

}  // namespace

std::vector<TWorkload> BuildWorkloads() {
  std::vector<TWorkload> workloads;
  std::mt19937 random(1);

  FillBenchmarkTable();
  const std::size_t half = SubStrArray.size() / 2;
  workloads.push_back(TablePass("sub-benchmark 1 (86-pair table)", 1, 0, half, SUB_BENCHMARK_1_OFFSETS));
  workloads.push_back(TablePass("sub-benchmark 2 (86-pair table)", 2, half, StringArray.size(),
                                SUB_BENCHMARK_2_OFFSETS));

  // Patterns that occur only at the end, in two kinds. One starts with an
  // upper-case letter, which the random lower-case text never holds: the
  // best case for a routine that hunts the first character with memchr.
  // The other is drawn from the text's own letters, so its first bytes
  // recur all along the text and every such partial match has to be
  // checked and given up.
  for (std::size_t size : TEXT_SIZES)
    for (std::size_t length : PATTERN_LENGTHS) {
      const std::string pattern = "Q" + RandomLetters(random, length - 1);
      const std::string text = RandomLetters(random, size - length) + pattern;
      workloads.push_back(SingleSearch("text " + std::to_string(size / 1024) + "KiB, pattern " +
                                           std::to_string(length) + ", first letter absent",
                                       pattern, text));
    }
  for (std::size_t size : TEXT_SIZES)
    for (std::size_t length : PATTERN_LENGTHS) {
      if (length < MIN_ALPHABET_PATTERN) continue;
      const std::string pattern = RandomLetters(random, length);
      const std::string text = EndingWithOnlyMatch(RandomLetters(random, size - length), pattern);
      workloads.push_back(SingleSearch("text " + std::to_string(size / 1024) + "KiB, pattern " +
                                           std::to_string(length) + ", text's letters",
                                       pattern, text));
    }

  // Every position is a first-character hit that fails on the second byte.
  workloads.push_back(SingleSearch("one repeated byte, 64KiB, \"ab\"", "ab", std::string(64 * 1024, 'a')));
  return workloads;
}

int64_t RunPass(TPosExFunction candidate, const TWorkload& workload) {
  if (workload.subBenchmark != 0) return RunSubBenchmarkPass(candidate, workload.subBenchmark);
  int64_t sink = 0;
  for (const TCall& call : workload.calls) sink += candidate(call.SubStr, call.S, call.Offset);
  return sink;
}

}  // namespace quarvel::bench
