#include "engine/SweepRun.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "external/IsolatedSweep.h"

namespace quarvel::engine {

TSweepRun RunSweep(const TSweepPlan& plan, const sweep::TSweepProgress& progress) {
  // A loaded candidate is timed only once its answers are the reference's;
  // a wrong one, or one whose check ends without a verdict, fails the run.
  std::vector<std::string> wrong;
  for (const external::TExternalCandidate& candidate : plan.candidates)
    if (const std::optional<std::string> why = external::WrongAnswerInChild(candidate, plan.cellTimeout))
      wrong.push_back(candidate.name + ": " + *why);
  if (!wrong.empty()) throw TCandidatesFailed(std::move(wrong));

  TSweepRun swept;
  swept.run = RunPinnedAndWatched([&] {
    if (plan.candidates.empty()) {
      swept.times = sweep::RunSizeSweep(plan.contestants, plan.options, progress);
      return;
    }
    try {
      swept.times = external::SweepBesideCandidates(plan.contestants, plan.candidates, plan.options,
                                                    plan.cellTimeout * sweep::CellCount(plan.options), progress);
    } catch (const external::TSweepChildFailed& error) {
      throw TCandidatesFailed({error.what()});
    } catch (const std::runtime_error& error) {
      throw TSystemFailure(error.what());
    }
  });
  return swept;
}

}  // namespace quarvel::engine
