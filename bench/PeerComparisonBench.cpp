// Candidates against the search routines a user would otherwise pick, on the
// same inputs in one run: copy _a of every algorithm, the reference, the
// peers of PeerSearches.h, the AVX2 example candidate loaded from its shared
// library as a user's candidate is, and an empty candidate (the floor of the
// calling loop). Every contestant is checked against the reference on every
// input before anything is timed. Every figure is repeated (in random
// interleaving when the flag asks for it) and reported as its median with
// the coefficient of variation. After Google Benchmark's own table come
// Markdown tables: per contestant its time per call on the program's own
// workloads, per workload the best candidate, the best peer and their ratio
// with its spread, and each example candidate against both. Last, every
// workload is timed once more in fine interleaving (InterleavedRounds.h),
// each example against the fastest algorithm and the fastest peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ExampleContestants.h"
#include "bench/InterleavedRounds.h"
#include "sweep/PeerSearches.h"
#include "bench/PeerWorkloads.h"
#include "candidates/CandidateTable.h"
#include "candidates/PosExRTLUnit.h"

namespace quarvel::bench {
namespace {

// This program's defaults for Google Benchmark's flags: repetitions of
// every figure, the least time of one repetition, and only the aggregates
// reported. They stand before the command line's own arguments, so that
// --benchmark_repetitions=15, say, overrides them.
std::vector<char*> ArgumentsWithDefaults(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char minTime[] = "--benchmark_min_time=0.05";
  static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> arguments{argv[0], repetitions, minTime, aggregatesOnly};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  arguments.push_back(nullptr);
  return arguments;
}

enum class TContestantKind { Reference, Candidate, Peer, Floor, Example };
constexpr int CONTESTANT_KINDS = 5;

struct TContestant {
  std::string name;
  TPosExFunction function;
  TContestantKind kind;
};

std::vector<TContestant> Contestants() {
  std::vector<TContestant> all{{"PosEx_RTLFixed", PosEx_RTLFixed, TContestantKind::Reference}};
  for (const TCandidateGroup& group : CandidateGroups())
    all.push_back({std::string(group.name) + "_a", group.copies[0], TContestantKind::Candidate});
  for (const peers::TPeer& peer : peers::PEERS) all.push_back({peer.name, peer.function, TContestantKind::Peer});
  for (const TExampleContestant& example : LoadExampleContestants())
    all.push_back({example.name, example.function, TContestantKind::Example});
  all.push_back({"empty candidate", peers::EmptyCandidate, TContestantKind::Floor});
  return all;
}

void TimeContestant(benchmark::State& state, TPosExFunction candidate, const TWorkload* workload) {
  for (auto _ : state) benchmark::DoNotOptimize(RunPass(candidate, *workload));
  const auto passes = static_cast<double>(state.iterations());
  if (workload->PerCall()) {
    // Inverted rate: seconds per call, printed with its SI prefix (ns).
    state.counters["per_call"] = benchmark::Counter(passes * static_cast<double>(workload->calls.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  } else {
    state.SetBytesProcessed(static_cast<int64_t>(passes) * workload->bytesPerPass);
  }
}

// Every contestant gives the reference's result on every call of every workload.
bool ContestantsAgree(const std::vector<TContestant>& contestants, const std::vector<TWorkload>& workloads) {
  bool agree = true;
  for (const TWorkload& workload : workloads)
    for (const TContestant& contestant : contestants) {
      if (contestant.kind == TContestantKind::Floor) continue;
      for (const TCall& call : workload.calls) {
        const int32_t expected = PosEx_RTLFixed(call.SubStr, call.S, call.Offset);
        const int32_t got = contestant.function(call.SubStr, call.S, call.Offset);
        if (got != expected) {
          std::fprintf(stderr, "%s gives %d instead of %d on workload %s (Offset %d)\n", contestant.name.c_str(),
                       got, expected, workload.name.c_str(), call.Offset);
          agree = false;
          break;
        }
      }
    }
  return agree;
}

// Keeps the console table and collects each figure's median and
// coefficient of variation over its repetitions for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the tables are copied into documents.
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}

  struct TFigure {
    std::string workload, contestant;
    TContestantKind kind;
    double secondsPerPass = 0;  // the median repetition
    double variation = 0;       // standard deviation over mean of the repetitions
  };
  // Benchmark name -> (workload, contestant), and each contestant's kind.
  std::map<std::string, std::pair<std::string, std::string>> owners;
  std::map<std::string, TContestantKind> kinds;
  std::map<std::string, TFigure> figures;  // by benchmark name
  int64_t repetitions = 0;  // of each figure

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto owner = owners.find(run.run_name.function_name);
      if (owner == owners.end() || run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
      repetitions = run.repetitions;
      TFigure& figure = figures[owner->first];
      figure.workload = owner->second.first;
      figure.contestant = owner->second.second;
      figure.kind = kinds[figure.contestant];
      // The median's time is per iteration in nanoseconds; the coefficient
      // of variation is a plain fraction.
      if (run.aggregate_name == "median") figure.secondsPerPass = run.GetAdjustedRealTime() / 1e9;
      if (run.aggregate_name == "cv") figure.variation = run.real_accumulated_time;
    }
  }
};

std::string Spread(double variation) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", variation * 100);
  return text;
}

// The ratio's spread from its two figures' spreads (independent runs).
double RatioVariation(double a, double b) { return std::sqrt(a * a + b * b); }

void PrintPerCallTable(const SummaryReporter& reporter, const std::vector<TWorkload>& workloads,
                       const std::vector<TContestant>& contestants) {
  std::vector<const TWorkload*> perCall;
  for (const TWorkload& workload : workloads)
    if (workload.PerCall()) perCall.push_back(&workload);
  std::printf("\n| contestant |");
  for (const TWorkload* workload : perCall) std::printf(" %s: ns per call (median) | spread (CV) |", workload->name.c_str());
  std::printf("\n|---|");
  for (std::size_t i = 0; i < perCall.size(); ++i) std::printf("---:|---:|");
  std::printf("\n");
  for (const TContestant& contestant : contestants) {
    std::printf("| %s |", contestant.name.c_str());
    for (const TWorkload* workload : perCall) {
      const auto figure = reporter.figures.find(workload->name + "/" + contestant.name);
      if (figure == reporter.figures.end()) {
        std::printf(" - | - |");
        continue;
      }
      std::printf(" %.2f | %s |", figure->second.secondsPerPass * 1e9 / static_cast<double>(workload->calls.size()),
                  Spread(figure->second.variation).c_str());
    }
    std::printf("\n");
  }
}

void PrintSummary(const SummaryReporter& reporter, const std::vector<TWorkload>& workloads) {
  using TFigure = SummaryReporter::TFigure;
  std::printf("\nPer workload: the fastest algorithm (copy _a), the fastest peer, and how many times\n"
              "longer the peer (and the reference) take than that algorithm, by the medians of\n"
              "%lld repetitions; each ratio's spread is the coefficients of variation of its two\n"
              "figures combined.\n\n",
              static_cast<long long>(reporter.repetitions));
  std::printf("| workload | best algorithm | best peer | peer/alg | spread | ref/alg | spread |\n");
  std::printf("|---|---|---|---:|---:|---:|---:|\n");
  for (const TWorkload& workload : workloads) {
    const TFigure* best[CONTESTANT_KINDS] = {};
    for (const auto& [name, figure] : reporter.figures) {
      if (figure.workload != workload.name) continue;
      const TFigure*& slot = best[static_cast<int>(figure.kind)];
      if (slot == nullptr || figure.secondsPerPass < slot->secondsPerPass) slot = &figure;
    }
    const TFigure* reference = best[static_cast<int>(TContestantKind::Reference)];
    const TFigure* algorithm = best[static_cast<int>(TContestantKind::Candidate)];
    const TFigure* peer = best[static_cast<int>(TContestantKind::Peer)];
    if (algorithm == nullptr || peer == nullptr || reference == nullptr) continue;
    std::printf("| %s | %s | %s | %.2f | %s | %.2f | %s |\n", workload.name.c_str(), algorithm->contestant.c_str(),
                peer->contestant.c_str(), peer->secondsPerPass / algorithm->secondsPerPass,
                Spread(RatioVariation(peer->variation, algorithm->variation)).c_str(),
                reference->secondsPerPass / algorithm->secondsPerPass,
                Spread(RatioVariation(reference->variation, algorithm->variation)).c_str());
  }
}

// Per workload: the example candidates against the fastest peer and the
// fastest algorithm; below 1.0 the example is faster.
void PrintExampleSummary(const SummaryReporter& reporter, const std::vector<TWorkload>& workloads) {
  using TFigure = SummaryReporter::TFigure;
  std::printf("\nPer workload: each example candidate's time over the fastest peer's and over the\n"
              "fastest algorithm's (below 1.00: the example is faster), with each ratio's spread.\n\n");
  std::printf("| workload | example | best peer | example/peer | spread | example/alg | spread |\n");
  std::printf("|---|---|---|---:|---:|---:|---:|\n");
  for (const TWorkload& workload : workloads) {
    const TFigure *peer = nullptr, *algorithm = nullptr;
    std::vector<const TFigure*> examples;
    for (const auto& [name, figure] : reporter.figures) {
      if (figure.workload != workload.name) continue;
      if (figure.kind == TContestantKind::Example) examples.push_back(&figure);
      const TFigure** slot = figure.kind == TContestantKind::Peer        ? &peer
                             : figure.kind == TContestantKind::Candidate ? &algorithm
                                                                         : nullptr;
      if (slot != nullptr && (*slot == nullptr || figure.secondsPerPass < (*slot)->secondsPerPass)) *slot = &figure;
    }
    if (peer == nullptr || algorithm == nullptr) continue;
    for (const TFigure* example : examples)
      std::printf("| %s | %s | %s | %.2f | %s | %.2f | %s |\n", workload.name.c_str(), example->contestant.c_str(),
                  peer->contestant.c_str(), example->secondsPerPass / peer->secondsPerPass,
                  Spread(RatioVariation(example->variation, peer->variation)).c_str(),
                  example->secondsPerPass / algorithm->secondsPerPass,
                  Spread(RatioVariation(example->variation, algorithm->variation)).c_str());
  }
}

// Every workload that ran once more, with the examples, the algorithms and
// the peers that ran on it (so that --benchmark_filter narrows this part
// too), in fine interleaving (InterleavedRounds.h): per example, its time
// over the fastest algorithm's and over the fastest peer's (each the fastest
// by its median round) within each round, as the median over the rounds
// with the quartiles.
void PrintInterleavedSummary(const SummaryReporter& reporter, const std::vector<TWorkload>& workloads,
                             const std::vector<TContestant>& contestants) {
  constexpr int ROUNDS = 301;
  std::printf("\nEvery workload in %d rounds, each contestant timed for about 20 us (at least one pass)\n"
              "per round in a new random order: each example's time over the fastest algorithm's and\n"
              "over the fastest peer's (each by its median round) within a round, as the median over\n"
              "the rounds and its quartiles. Times are the median round's, per call (ns) for the\n"
              "program's workloads and per search (us) for the others.\n\n",
              ROUNDS);
  std::printf("| workload | example | time | fastest algorithm | time | example/alg | quartiles |"
              " fastest peer | time | example/peer | quartiles |\n");
  std::printf("|---|---|---:|---|---:|---:|---|---|---:|---:|---|\n");
  std::mt19937 random(1);
  for (const TWorkload& workload : workloads) {
    std::vector<TPosExFunction> functions;
    std::vector<const TContestant*> timed;
    for (const TContestant& contestant : contestants)
      if (contestant.kind != TContestantKind::Reference && contestant.kind != TContestantKind::Floor &&
          reporter.figures.count(workload.name + "/" + contestant.name) != 0) {
        functions.push_back(contestant.function);
        timed.push_back(&contestant);
      }
    const auto isExample = [](const TContestant* contestant) { return contestant->kind == TContestantKind::Example; };
    if (std::none_of(timed.begin(), timed.end(), isExample)) continue;  // nothing to compare
    const TRoundTimes times = TimeInRounds(functions, workload, ROUNDS, random);
    std::vector<double> medians;
    for (const std::vector<double>& rounds : times.seconds) medians.push_back(MedianOf(rounds));
    const auto fastestOf = [&](TContestantKind kind) {
      std::size_t fastest = timed.size();
      for (std::size_t c = 0; c < timed.size(); ++c)
        if (timed[c]->kind == kind && (fastest == timed.size() || medians[c] < medians[fastest])) fastest = c;
      return fastest;
    };
    const std::size_t algorithm = fastestOf(TContestantKind::Candidate), peer = fastestOf(TContestantKind::Peer);
    if (algorithm == timed.size() || peer == timed.size()) continue;
    const double unit = workload.PerCall() ? 1e9 / static_cast<double>(workload.calls.size()) : 1e6;
    for (std::size_t c = 0; c < timed.size(); ++c) {
      if (timed[c]->kind != TContestantKind::Example) continue;
      const TPairedRatio overAlgorithm = PairedRatio(times.seconds[c], times.seconds[algorithm]);
      const TPairedRatio overPeer = PairedRatio(times.seconds[c], times.seconds[peer]);
      std::printf("| %s | %s | %.2f | %s | %.2f | %.2f | %.2f - %.2f | %s | %.2f | %.2f | %.2f - %.2f |\n",
                  workload.name.c_str(), timed[c]->name.c_str(), medians[c] * unit, timed[algorithm]->name.c_str(),
                  medians[algorithm] * unit, overAlgorithm.median, overAlgorithm.lowerQuartile,
                  overAlgorithm.upperQuartile, timed[peer]->name.c_str(), medians[peer] * unit, overPeer.median,
                  overPeer.lowerQuartile, overPeer.upperQuartile);
    }
  }
}

}  // namespace
}  // namespace quarvel::bench

int main(int argc, char** argv) {
  using namespace quarvel::bench;
  std::vector<char*> arguments = ArgumentsWithDefaults(argc, argv);
  int argumentCount = static_cast<int>(arguments.size()) - 1;
  benchmark::Initialize(&argumentCount, arguments.data());
  const std::vector<TWorkload> workloads = BuildWorkloads();
  const std::vector<TContestant> contestants = Contestants();
  if (!ContestantsAgree(contestants, workloads)) return 1;

  SummaryReporter reporter;
  for (const TWorkload& workload : workloads)
    for (const TContestant& contestant : contestants) {
      const std::string name = workload.name + "/" + contestant.name;
      reporter.owners[name] = {workload.name, contestant.name};
      reporter.kinds[contestant.name] = contestant.kind;
      benchmark::RegisterBenchmark(name.c_str(), TimeContestant, contestant.function, &workload);
    }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintPerCallTable(reporter, workloads, contestants);
  PrintSummary(reporter, workloads);
  PrintExampleSummary(reporter, workloads);
  PrintInterleavedSummary(reporter, workloads, contestants);
  benchmark::Shutdown();
  return 0;
}
