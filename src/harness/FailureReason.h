// Why a candidate's run stopped, in the words every result uses.
#pragma once

#include <exception>
#include <string>

namespace quarvel {

// The reason for the exception error: a candidate's fault by platform::FaultReason,
// any other exception by its message.
std::string FailureReasonOf(std::exception_ptr error);

}  // namespace quarvel
