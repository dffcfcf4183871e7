// The terminal program's exit codes.
#pragma once

namespace quarvel::cli {

inline constexpr int EXIT_ALL_PASSED = 0;         // every selected entry passed (or nothing was checked)
inline constexpr int EXIT_VALIDATION_FAILED = 1;  // at least one entry failed validation
inline constexpr int EXIT_FILES_LEFT_OUT = 1;     // store import: at least one file could not be imported
inline constexpr int EXIT_USAGE_ERROR = 2;        // unknown option or subcommand, a name that matches nothing
inline constexpr int EXIT_SYSTEM_ERROR = 3;       // a file or system error

}  // namespace quarvel::cli
