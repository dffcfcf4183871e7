// A run of timed work on one processor with the noise probe watching.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "stats/NoiseProbe.h"

namespace quarvel::engine {

// What the machine did while a run's work ran, and where it ran.
struct TWatchedRun {
  std::vector<stats::TNoiseWarning> warnings;
  stats::TRunConditions conditions;
  std::optional<uint32_t> processor;  // empty when the system refused the pin
};

// Runs work with the calling thread kept on one processor and the noise
// probe watching; the pin ends before this returns, so that a report header
// built afterwards counts every processor the program may use. Loaded
// candidates' child processes started by the work inherit the pin.
TWatchedRun RunPinnedAndWatched(const std::function<void()>& work);

}  // namespace quarvel::engine
