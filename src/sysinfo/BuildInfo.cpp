// What the build says about itself: the compiler and the fixed settings.
#include "sysinfo/SystemInfoUnit.h"

namespace quarvel {
namespace {

#define QUARVEL_STRINGIFY_VALUE(x) #x
#define QUARVEL_STRINGIFY(x) QUARVEL_STRINGIFY_VALUE(x)

#if defined(__clang__)
constexpr char COMPILER_WORD[] = "Clang" QUARVEL_STRINGIFY(__clang_major__) "." QUARVEL_STRINGIFY(
    __clang_minor__) "." QUARVEL_STRINGIFY(__clang_patchlevel__);
#elif defined(__GNUC__)
constexpr char COMPILER_WORD[] = "GCC" QUARVEL_STRINGIFY(__GNUC__) "." QUARVEL_STRINGIFY(
    __GNUC_MINOR__) "." QUARVEL_STRINGIFY(__GNUC_PATCHLEVEL__);
#else
#error "Quarvel is built with GCC or Clang"
#endif

// Range checks off, overflow checks off, optimisation on.
constexpr char COMPILER_SETTINGS[] = "R-" " Q-" " O+";

}  // namespace

std::string SystemInfoCompiler() { return COMPILER_WORD; }

std::string SystemInfoCompilerSettings() { return COMPILER_SETTINGS; }

}  // namespace quarvel
