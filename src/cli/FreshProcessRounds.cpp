/*
 * Times rounds in a child copy of this program and merges the child's timings into the caller's
 * entries. The parent's function picks the entries still to be timed, sends their table indices as
 * one JSON request, and gets one JSON answer with a list in the same order. The child rebuilds the
 * entries from its own table, so the request holds just indices and settings. The pipes carry one
 * message each way, and the end of input marks where a message stops.
 */
#include "cli/FreshProcessRounds.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "cli/ExitCodes.h"
#include "engine/EngineErrors.h"
#include "engine/RepeatedEntries.h"
#include "platform/CoreSharing.h"
#include "platform/ExecutablePath.h"
#include "platform/StackPlacement.h"

extern char** environ;

namespace quarvel::cli {
namespace {

using nlohmann::json;

// A timing as six numbers: the thread clock's total, sub1 and sub2, then the wall clock's.
json TimingJson(const TPrecisionTiming& timing) {
  return json::array({timing.thread.total, timing.thread.sub1, timing.thread.sub2, timing.wall.total,
                      timing.wall.sub1, timing.wall.sub2});
}

// Undoes TimingJson. The JSON puts each total first, while the clock structs take it last: [9, 4,
// 5, ...] becomes sub1 4, sub2 5 and total 9. A change of order has to be made in both functions.
TPrecisionTiming TimingOf(const json& numbers) {
  if (!numbers.is_array() || numbers.size() != 6) throw std::runtime_error("a timing is not six numbers");
  TPrecisionTiming timing;
  timing.thread = {numbers[1].get<double>(), numbers[2].get<double>(), numbers[0].get<double>()};
  timing.wall = {numbers[4].get<double>(), numbers[5].get<double>(), numbers[3].get<double>()};
  return timing;
}

json TimingsJson(const std::vector<TPrecisionTiming>& timings) {
  json list = json::array();
  for (const TPrecisionTiming& timing : timings) list.push_back(TimingJson(timing));
  return list;
}

void AppendTimings(std::vector<TPrecisionTiming>& timings, const json& list) {
  for (const json& numbers : list) timings.push_back(TimingOf(numbers));
}

// An entry that failed, was skipped, has settled or is timeBracketed is left out of the request,
// so its timings stay as they are.
bool TimedHere(const engine::TRepeatedEntry& entry) {
  return !entry.failure && !entry.skipReason && !entry.settled && !entry.timeBracketed;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // write may take fewer bytes than offered, so the loop goes on from the first byte not yet
    // taken; an interrupted call is simply repeated.
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(std::string("cannot write to the block's process: ") + std::strerror(errno));
    written += static_cast<std::size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(std::string("cannot read from the block's process: ") + std::strerror(errno));
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// Starts this program anew with the request on its standard input; gives
// what it wrote to its standard output once it ended well.
std::string RunChild(const std::string& request) {
  const std::string program = platform::ExecutablePath();
  if (program.empty()) throw std::runtime_error("cannot find this program's own file to start a block's process");
  int input[2], output[2];
  // O_CLOEXEC keeps the original descriptors out of the child; the copies dup2 makes as its
  // standard input and output are not affected. Without it the child would hold the write end of
  // its own input and never see that input end.
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe for a block's process");
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    throw std::runtime_error("cannot make a pipe for a block's process");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::string argument(ROUNDS_CHILD_ARGUMENT);
  char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
  pid_t pid = 0;
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends: with output[1] still open here, ReadAll would wait
  // forever.
  close(input[0]);
  close(output[1]);
  if (started != 0) {
    close(input[1]);
    close(output[0]);
    throw std::runtime_error("cannot start a block's process: " + std::string(std::strerror(started)));
  }
  std::string answer;
  std::string trouble;
  // Writing the whole request before reading does not lock up, as the child reads its input to the
  // end before it answers. A failure is kept in trouble rather than thrown, so the pipes are still
  // closed and the child is still waited for.
  try {
    WriteAll(input[1], request);
  } catch (const std::exception& error) {
    trouble = error.what();
  }
  // This ends the child's input; until then the child goes on reading and times nothing.
  close(input[1]);
  try {
    answer = ReadAll(output[0]);
  } catch (const std::exception& error) {
    if (trouble.empty()) trouble = error.what();
  }
  close(output[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal is reported ahead of a pipe error, because a child that dies also breaks its pipes
  // and the signal says more.
  if (WIFSIGNALED(status))
    throw std::runtime_error("a block's process was killed by signal " + std::to_string(WTERMSIG(status)));
  if (!trouble.empty()) throw std::runtime_error(trouble);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_ALL_PASSED)
    throw std::runtime_error("a block's process ended with exit code " + std::to_string(WEXITSTATUS(status)));
  return answer;
}

engine::TBenchClock ClockOf(const std::string& name) {
  // A clock added to the enum has to be added to this list too, or its name is refused here.
  for (engine::TBenchClock clock : {engine::TBenchClock::Thread, engine::TBenchClock::Wall})
    if (name == engine::ClockName(clock)) return clock;
  throw std::runtime_error("unknown clock '" + name + "'");
}

// The request's entries, the A/A pair last, timed by the table's functions.
json TimeRequest(const std::vector<TCandidateUnderTest>& table, const json& request) {
  const engine::TPairedPasses passes = engine::PairedPasses();
  const std::size_t baselineIndex = request.at("baseline").get<std::size_t>();
  if (baselineIndex >= table.size()) throw std::runtime_error("the baseline is not in the table");
  std::vector<engine::TRepeatedEntry> entries;
  for (const json& index : request.at("entries")) {
    const std::size_t i = index.get<std::size_t>();
    if (i >= table.size()) throw std::runtime_error("an entry is not in the table");
    entries.push_back(engine::BuiltInRepeatedEntry(table[i], i, passes));
  }
  entries.push_back(engine::BaselineSelfEntry(table[baselineIndex], passes));
  const engine::TTimeVisit baseline = engine::BuiltInRepeatedEntry(table[baselineIndex], 0, passes).timeVisit;
  engine::TRoundPlan plan;
  plan.rounds = request.at("rounds").get<unsigned>();
  plan.seed = request.at("seed").get<uint64_t>();
  plan.clock = ClockOf(request.at("clock").get<std::string>());
  plan.sweeps = request.at("sweeps").get<unsigned>();
  platform::TCoreSharingCheck core;
  engine::TRoundsDone done;
  json answer;
  platform::CallAtFixedStackOffset([&] {
    // Caught inside the callback, so a baseline failure travels as a field of a well-formed answer
    // and the child still exits with 0; the parent turns it back into the same exception type.
    try {
      done = engine::RunPairedRounds(entries, baseline, plan, [] { return 0.0; }, {}, [&core] { return core.Shared(); });
    } catch (const engine::TBaselineFailure& failure) {
      answer["baseline_failure"] = failure.what();
    }
  });
  if (answer.contains("baseline_failure")) return answer;
  answer["core_looks"] = done.coreLooks;
  answer["shared_looks"] = done.sharedLooks;
  answer["shared_rounds"] = done.sharedRounds;
  json list = json::array();
  for (const engine::TRepeatedEntry& entry : entries) {
    json timed{{"timings", TimingsJson(entry.timings)},
               {"before", TimingsJson(entry.baselineBefore)},
               {"after", TimingsJson(entry.baselineAfter)}};
    if (entry.failure) timed["failure"] = *entry.failure;
    list.push_back(std::move(timed));
  }
  answer["entries"] = std::move(list);
  return answer;
}

}  // namespace

engine::TRoundsInFreshProcess FreshProcessRounds(std::size_t baselineIndex, const engine::TRoundPlan& plan) {
  // Sweeps and clock are copied out of the plan, so the returned function does not depend on the
  // plan living on. Rounds and seed come with each call.
  return [baselineIndex, sweeps = plan.sweeps, clock = plan.clock](std::vector<engine::TRepeatedEntry>& entries,
                                                                    unsigned rounds, uint64_t seed) {
    // The A/A pair is the last entry and is timed in every block.
    std::vector<std::size_t> timed;
    json indices = json::array();
    // The last entry is left to the line after the loop, so entries must hold at least the A/A
    // pair.
    for (std::size_t e = 0; e + 1 < entries.size(); ++e) {
      if (!TimedHere(entries[e])) continue;
      if (!entries[e].index) throw std::logic_error("an entry timed in a fresh process is not in the table");
      // timed maps a place in the answer to a place in entries. With entries 0, 1, 2 and the pair
      // at 3, and 1 already settled, it is {0, 2, 3}, and the answer's second item goes to entry
      // 2.
      timed.push_back(e);
      indices.push_back(*entries[e].index);
    }
    timed.push_back(entries.size() - 1);
    const json request{{"entries", indices}, {"baseline", baselineIndex}, {"rounds", rounds},
                       {"seed", seed},       {"sweeps", sweeps},          {"clock", engine::ClockName(clock)}};
    json answer;
    try {
      answer = json::parse(RunChild(request.dump()));
    } catch (const json::exception& error) {
      throw std::runtime_error(std::string("a block's process answered garbled timings: ") + error.what());
    }
    if (answer.contains("baseline_failure"))
      throw engine::TBaselineFailure(answer["baseline_failure"].get<std::string>());
    try {
      const json& list = answer.at("entries");
      // Checked before the first append, since items are matched by place alone.
      if (list.size() != timed.size()) throw std::runtime_error("a block's process timed other entries than asked");
      for (std::size_t t = 0; t < timed.size(); ++t) {
        engine::TRepeatedEntry& entry = entries[timed[t]];
        const json& got = list[t];
        AppendTimings(entry.timings, got.at("timings"));
        AppendTimings(entry.baselineBefore, got.at("before"));
        AppendTimings(entry.baselineAfter, got.at("after"));
        if (got.contains("failure")) entry.failure = got["failure"].get<std::string>();
      }
      engine::TRoundsDone done;
      done.rounds = rounds;
      done.coreLooks = answer.at("core_looks").get<std::size_t>();
      done.sharedLooks = answer.at("shared_looks").get<std::size_t>();
      done.sharedRounds = answer.at("shared_rounds").get<std::size_t>();
      return done;
    } catch (const json::exception& error) {
      throw std::runtime_error(std::string("a block's process answered garbled timings: ") + error.what());
    }
  };
}

int TimeRoundsForParent(const std::vector<TCandidateUnderTest>& table) {
  try {
    const json request = json::parse(std::string(std::istreambuf_iterator<char>(std::cin), {}));
    // The answer is built in full before its first byte is written, so a failure in timing leaves
    // standard output empty. Standard output must carry this JSON and nothing else, or the
    // parent's parse fails.
    std::cout << TimeRequest(table, request).dump() << std::flush;
    return std::cout ? EXIT_ALL_PASSED : EXIT_SYSTEM_ERROR;
  } catch (const std::exception& error) {
    std::cerr << "timed rounds for the parent: " << error.what() << '\n';
    return EXIT_SYSTEM_ERROR;
  }
}

}  // namespace quarvel::cli
