/*
 * Rethrows the stored exception to sort it by type, CandidateFault first; error must not be null,
 * as std::rethrow_exception requires.
 */
#include "harness/FailureReason.h"

#include "platform/FaultGuard.h"

namespace quarvel {

std::string FailureReasonOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::CandidateFault& fault) {
    return platform::FaultReason(fault.Signal());
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace quarvel
