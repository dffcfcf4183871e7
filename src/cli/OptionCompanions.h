// Options that mean something only beside another ("--peer" only with
// "--sweep"): every command refuses one given alone in the same words,
// when the command line is read, so that --parse-only refuses it too and
// no run quietly leaves a given option out.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace quarvel::cli {

// Raises the usage error "OPTION means nothing CONDITION" when the option
// was given on the command and meaningful is false; condition says what it
// needs ("without --sweep") or what it cannot go with ("with --replay").
void RefuseMeaningless(const CLI::App& command, const std::string& option, bool meaningful,
                       const std::string& condition);

}  // namespace quarvel::cli
