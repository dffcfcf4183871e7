#include "external/IsolatedSweep.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "external/CandidateLoader.h"
#include "external/ChildProcess.h"
#include "external/LoadError.h"
#include "external/Sandbox.h"

namespace quarvel::external {
namespace {

// More read loops than any processor runs: a report beyond it is no sweep's.
constexpr uint32_t MAX_READ_LOOPS = 64;

void WriteContestantTimes(TPayloadWriter& writer, const sweep::TSweepContestantTimes& times) {
  writer.Bool(times.failure.has_value()).Bytes(times.failure.value_or(""));
  writer.U32(static_cast<uint32_t>(times.cells.size()));
  for (const sweep::TSweepCellTimes& cell : times.cells) {
    const sweep::TSweepCellFacts& facts = cell.facts;
    writer.U32(static_cast<uint32_t>(facts.sizeBytes))
        .U32(static_cast<uint32_t>(facts.kind))
        .U32(static_cast<uint32_t>(facts.state))
        .Double(facts.bytesPerCall)
        .Double(static_cast<double>(facts.footprintBytes));
    writer.U32(static_cast<uint32_t>(cell.nsPerCall.size()));
    for (double ns : cell.nsPerCall) writer.Double(ns);
    writer.Bytes(cell.readBy);
  }
}

// The child's report of one contestant, every number checked against what
// the sweep could have produced.
void ReadContestantTimes(TPayloadReader& reader, const sweep::TSweepOptions& options,
                         sweep::TSweepContestantTimes& times) {
  const bool failed = reader.Bool();
  std::string failure = reader.Bytes();
  if (failed) times.failure = std::move(failure);
  const uint32_t cells = reader.U32();
  if (cells > options.sizes.size() * std::size(sweep::PATTERN_KINDS) * std::size(sweep::TEXT_STATES))
    throw TProtocolError("the sweep's process reported more cells than the sweep has");
  for (uint32_t c = 0; c < cells; ++c) {
    sweep::TSweepCellTimes cell;
    cell.facts.sizeBytes = reader.U32();
    const uint32_t kind = reader.U32();
    const uint32_t state = reader.U32();
    if (kind >= std::size(sweep::PATTERN_KINDS) || state >= std::size(sweep::TEXT_STATES))
      throw TProtocolError("the sweep's process reported an unknown kind or state");
    cell.facts.kind = static_cast<sweep::TPatternKind>(kind);
    cell.facts.state = static_cast<sweep::TTextState>(state);
    cell.facts.bytesPerCall = reader.Double();
    cell.facts.footprintBytes = static_cast<std::size_t>(reader.Double());
    const uint32_t samples = reader.U32();
    if (samples > options.repetitions) throw TProtocolError("the sweep's process reported too many samples");
    for (uint32_t s = 0; s < samples; ++s) cell.nsPerCall.push_back(reader.Double());
    cell.readBy = reader.Bytes();
    times.cells.push_back(std::move(cell));
  }
}

}  // namespace

sweep::TSweepTimes SweepInChild(const std::vector<sweep::TSweepContestant>& contestants,
                                const std::vector<TExternalCandidate>& candidates,
                                const sweep::TSweepOptions& options, std::chrono::milliseconds timeout,
                                const sweep::TSweepProgress& progress) {
  const std::size_t totalCells = options.sizes.size() * std::size(sweep::PATTERN_KINDS) * std::size(sweep::TEXT_STATES);
  std::vector<sweep::TSweepContestant> all = contestants;
  for (const TExternalCandidate& candidate : candidates)
    all.push_back({candidate.name, nullptr, "candidate", std::filesystem::path(candidate.source.path).filename().string()});

  std::optional<sweep::TSweepTimes> result;
  std::optional<TLoadError> loadError;
  std::size_t cellsStarted = 0;
  std::string currentCell;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        std::vector<sweep::TSweepContestant> loaded = contestants;
        for (const TExternalCandidate& candidate : candidates) {
          TLoadedCandidate library;
          try {
            library = LoadCandidate(candidate.source);
          } catch (const TLoadError& error) {
            channel.Send(TMessageType::LoadFailed,
                         TPayloadWriter().U32(static_cast<uint32_t>(error.Kind())).Bytes(error.what()).Payload());
            return;
          }
          loaded.push_back({candidate.name, library.function, "candidate",
                            std::filesystem::path(candidate.source.path).filename().string()});
        }
        EnterSandbox(channel.Fd());
        const sweep::TSweepTimes times =
            sweep::RunSizeSweep(loaded, options, [&](std::size_t done, std::size_t, const std::string& cell) {
              channel.Send(TMessageType::TestStarted, TPayloadWriter().U32(static_cast<uint32_t>(done)).Bytes(cell).Payload());
            });
        TPayloadWriter writer;
        writer.Bytes(times.readLoopLoads).Bytes(times.readLoop.contestant.name);
        writer.U32(static_cast<uint32_t>(times.readLoopNames.size()));
        for (const std::string& name : times.readLoopNames) writer.Bytes(name);
        WriteContestantTimes(writer, times.readLoop);
        for (const sweep::TSweepContestantTimes& contestant : times.contestants) WriteContestantTimes(writer, contestant);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout,
      [&](const TMessage& message) {
        if (result || loadError) throw TProtocolError("the sweep's process reported after its result");
        TPayloadReader reader(message.payload);
        if (message.type == TMessageType::TestStarted) {
          const uint32_t done = reader.U32();
          std::string cell = reader.Bytes();
          reader.End();
          if (done != cellsStarted || done >= totalCells) throw TProtocolError("the sweep's process reported cells out of order");
          ++cellsStarted;
          currentCell = cell;
          if (progress) progress(done, totalCells, cell);
        } else if (message.type == TMessageType::LoadFailed) {
          const uint32_t kind = reader.U32();
          std::string text = reader.Bytes();
          reader.End();
          if (kind > static_cast<uint32_t>(TLoadErrorKind::CrashedWhileLoading))
            throw TProtocolError("the sweep's process sent an unknown load error");
          loadError.emplace(static_cast<TLoadErrorKind>(kind), text);
        } else if (message.type == TMessageType::Result) {
          sweep::TSweepTimes times;
          times.options = options;
          times.readLoopLoads = reader.Bytes();
          times.readLoop.contestant = {reader.Bytes(), nullptr, "read_bandwidth"};
          const uint32_t loops = reader.U32();
          if (loops > MAX_READ_LOOPS) throw TProtocolError("the sweep's process reported too many read loops");
          for (uint32_t loop = 0; loop < loops; ++loop) times.readLoopNames.push_back(reader.Bytes());
          ReadContestantTimes(reader, options, times.readLoop);
          for (const sweep::TSweepContestant& contestant : all) {
            sweep::TSweepContestantTimes& entry = times.contestants.emplace_back();
            entry.contestant = contestant;
            ReadContestantTimes(reader, options, entry);
          }
          reader.End();
          result = std::move(times);
        } else {
          throw TProtocolError("the sweep's process sent an unexpected report");
        }
      });
  if (loadError) throw *loadError;
  if (result && end.kind == TChildEnd::TKind::Finished) {
    // The functions stay the child's: the caller gets the figures only.
    for (std::size_t i = 0; i < contestants.size(); ++i) result->contestants[i].contestant.function = contestants[i].function;
    return std::move(*result);
  }
  throw TSweepChildFailed("the sweep's process " + (end.kind == TChildEnd::TKind::Failed ? end.detail : DescribeEnd(end)) +
                           (currentCell.empty() ? std::string(" before the first cell") : " in the cell " + currentCell));
}

}  // namespace quarvel::external
