// Why a candidate's run stopped, in the words every result uses.
#pragma once

#include <exception>
#include <string>

namespace quarvel {

// "fault: signal 11 (SIGSEGV)": a processor fault inside the candidate.
std::string FaultReason(int signal);

// The reason for the exception error: a candidate's fault by FaultReason,
// any other exception by its message.
std::string FailureReasonOf(std::exception_ptr error);

}  // namespace quarvel
