// The first report every child of a loaded candidate sends (the candidate
// loaded, with its alignment digit and skip reason, or why it could not
// be), how the parent reads it, and how the parent words a child that ended
// before its result. Shared by every kind of run a candidate gets in a
// child: validation, benchmarks, fuzzing.
#pragma once

#include <optional>
#include <string>

#include "candidates/CountedString.h"
#include "external/CandidateLibrary.h"
#include "external/ChildProcess.h"
#include "external/LoadError.h"
#include "external/Messages.h"

namespace quarvel::external {

// When a child that loaded a candidate goes under the system-call filter
// (Sandbox.h): at once, or later, once it has loaded everything else it
// runs (it then calls EnterSandbox itself, before the first call).
enum class TConfinement { Now, Later };

// In the child: loads the candidate and reports it, then confines the child.
// The candidate's function when it may run here, null when it could not be
// loaded or declined.
TPosExFunction LoadAndAnnounce(TReportChannel& channel, const TCandidateLibrary& source,
                               TConfinement confinement = TConfinement::Now);

// The parent's view of the first report.
struct TLoadReport {
  bool loaded = false;
  char alignmentDigit = '0';
  std::string skipReason;
  std::optional<TLoadError> error;
};

// True when message was the first report (now in report); false for any
// later message. Throws TProtocolError for a second first report, a bad
// one, or a later message before it.
bool ReadLoadReport(const TMessage& message, TLoadReport& report);

// A child that died while the library was being loaded.
TLoadError CrashWhileLoading(const TCandidateLibrary& source, const TChildEnd& end);

// What the parent writes for a loaded candidate that did not get to its
// result: the load error, a crash while loading, or how the child ended.
std::string EndedBadly(const TCandidateLibrary& source, const TLoadReport& report, const TChildEnd& end,
                       const std::string& where);

// The candidate declined to run here and its child ended well.
bool Declined(const TLoadReport& report, const TChildEnd& end);

}  // namespace quarvel::external
