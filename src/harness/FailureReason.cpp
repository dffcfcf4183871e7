#include "harness/FailureReason.h"

#include <csignal>

#include "platform/FaultGuard.h"

namespace quarvel {
namespace {

struct TSignalName {
  int signal;
  const char* name;
};

constexpr TSignalName SIGNAL_NAMES[] = {
    {SIGSEGV, "SIGSEGV"},
    {SIGBUS, "SIGBUS"},
    {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},
};

}  // namespace

std::string FaultReason(int signal) {
  std::string reason = "fault: signal " + std::to_string(signal);
  for (const TSignalName& row : SIGNAL_NAMES)
    if (row.signal == signal) reason += std::string(" (") + row.name + ")";
  return reason;
}

std::string FailureReasonOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::CandidateFault& fault) {
    return FaultReason(fault.Signal());
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace quarvel
