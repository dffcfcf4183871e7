/*
 * Turns a meaningless option into a CLI11 validation error, but only if the command counted it as
 * given.
 */
#include "cli/OptionCompanions.h"

#include <CLI/CLI.hpp>

namespace quarvel::cli {

void RefuseMeaningless(const CLI::App& command, const std::string& option, bool meaningful,
                       const std::string& condition) {
  if (!meaningful && command.count(option) > 0) throw CLI::ValidationError(option + " means nothing " + condition);
}

}  // namespace quarvel::cli
