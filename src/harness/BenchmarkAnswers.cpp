/*
 * Lists the calls one pass of each workload makes, answers them with PosEx_RTLFixed as the
 * reference, and holds a candidate's answers or a timed run's digest against that. TableCalls
 * fixes the order the other functions rely on, so an answer's position alone tells its pair and
 * offset. Single answers are compared with reference answers computed on the spot, while expected
 * digests are folded from a reference list kept between calls under a mutex.
 */
#include "harness/BenchmarkAnswers.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "candidates/PosExRTLUnit.h"
#include "harness/BenchmarkData.h"
#include "harness/BenchmarkWorkloads.h"

namespace quarvel {
namespace {

// What one pass of each workload calls, in order: the pair (0-based) and the offset.
struct TTableCall {
  std::size_t pair;
  int32_t offset;
};

// The unnamed workload argument only lets Offsets be deduced. Offsets run inside pairs, as in
// RunPasses, because the fold depends on order.
template <int32_t... Offsets>
void AddCalls(workloads::TWorkload<Offsets...>, std::size_t first, std::size_t end, std::vector<TTableCall>& calls) {
  for (std::size_t pair = first; pair < end; ++pair)
    for (const int32_t offset : {Offsets...}) calls.push_back({pair, offset});
}

// Built on first use and then shared. The table is filled first, as an empty one would leave this
// list empty for good. With 86 pairs it holds 43 * 4 + 43 * 7 = 473 calls.
const std::vector<TTableCall>& TableCalls() {
  static const std::vector<TTableCall> calls = [] {
    EnsureBenchmarkTable();
    // The first half of the table is the first workload's, the rest the second's.
    const std::size_t half = SubStrArray.size() / 2;
    std::vector<TTableCall> all;
    AddCalls(workloads::TSubBenchmark1Workload{}, 0, half, all);
    AddCalls(workloads::TSubBenchmark2Workload{}, half, SubStrArray.size(), all);
    return all;
  }();
  return calls;
}

int32_t ReferenceAnswer(const TTableCall& call) {
  return PosEx_RTLFixed(SubStrArray[call.pair].Handle(), StringArray[call.pair].Handle(), call.offset);
}

// The fold of passes passes of the reference's answers to calls [First, End) of TableCalls.
TAnswersDigest Folded(const std::vector<int32_t>& answers, std::size_t first, std::size_t end, uint64_t passes) {
  uint64_t digest = ANSWER_FOLD_START;
  for (uint64_t p = 0; p < passes; ++p)
    for (std::size_t i = first; i < end; ++i) digest = FoldAnswer(digest, answers[i]);
  return {digest, passes * (end - first)};
}

}  // namespace

TWorkloadAnswers ReferenceWorkloadAnswers(uint64_t passes1, uint64_t passes2) {
  static std::mutex guard;
  static std::vector<int32_t> reference;
  static std::map<std::pair<uint64_t, uint64_t>, TWorkloadAnswers> known;
  const std::lock_guard lock(guard);
  const std::vector<TTableCall>& calls = TableCalls();
  if (reference.empty())
    for (const TTableCall& call : calls) reference.push_back(ReferenceAnswer(call));
  // Index of the second workload's first call: 86 / 2 * 4 = 172, so calls 0 to 171 are the first
  // workload's.
  const std::size_t split = SubStrArray.size() / 2 * workloads::TSubBenchmark1Workload::CALLS_PER_ENTRY;
  // Counts asked for before find their stored digests and skip the folding, whose cost grows with
  // the passes.
  const auto [place, added] = known.try_emplace({passes1, passes2});
  if (added)
    place->second = {Folded(reference, 0, split, passes1), Folded(reference, split, calls.size(), passes2)};
  return place->second;
}

std::vector<int32_t> BenchmarkAnswersOf(TPosExFunction Candidate) {
  std::vector<int32_t> answers;
  for (const TTableCall& call : TableCalls())
    answers.push_back(Candidate(SubStrArray[call.pair].Handle(), StringArray[call.pair].Handle(), call.offset));
  return answers;
}

std::optional<TWrongAnswer> FirstWrongBenchmarkAnswer(const std::vector<int32_t>& Answers) {
  const std::vector<TTableCall>& calls = TableCalls();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const int32_t expected = ReferenceAnswer(calls[i]);
    // A missing answer reads as 0 and is wrong even where 0 is expected; answers beyond the last
    // call are ignored.
    const int32_t returned = i < Answers.size() ? Answers[i] : 0;
    if (i >= Answers.size() || returned != expected) return TWrongAnswer{calls[i].pair + 1, calls[i].offset, expected, returned};
  }
  return std::nullopt;
}

std::size_t BenchmarkAnswerCount() { return TableCalls().size(); }

std::size_t BenchmarkPairCount() {
  EnsureBenchmarkTable();
  return SubStrArray.size();
}

std::string WrongAnswerText(const TWrongAnswer& Wrong) {
  return "wrong result in pair " + std::to_string(Wrong.pair) + " (offset " + std::to_string(Wrong.offset) +
         ": returned " + std::to_string(Wrong.returned) + ", expected " + std::to_string(Wrong.expected) + ")";
}

}  // namespace quarvel
