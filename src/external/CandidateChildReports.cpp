/*
 * Carries the outcome of loading a candidate from the child to its parent, and puts a failed child
 * into words. LoadAndAnnounce runs in the child and sends one report before any confinement, so
 * the parent learns of a refusal or a load error even though no call follows. The parent passes
 * incoming messages to ReadLoadReport, which fills a TLoadReport. Once the child has ended,
 * Declined and EndedBadly weigh that report together with how it ended.
 */
#include "external/CandidateChildReports.h"

#include "external/CandidateLoader.h"
#include "external/Sandbox.h"
#include "harness/CandidateUnderTest.h"

namespace quarvel::external {
namespace {

// ReadLoadReport refuses any kind above this one, so it has to name the last enumerator of
// TLoadErrorKind.
constexpr TLoadErrorKind LAST_LOAD_ERROR_KIND = TLoadErrorKind::CrashedWhileLoading;

}  // namespace

TPosExFunction LoadAndAnnounce(TReportChannel& channel, const TCandidateLibrary& source, TConfinement confinement) {
  TLoadedCandidate loaded;
  try {
    loaded = LoadCandidate(source);
  } catch (const TLoadError& error) {
    channel.Send(TMessageType::LoadFailed,
                 TPayloadWriter().U32(static_cast<uint32_t>(error.Kind())).Bytes(error.what()).Payload());
    return nullptr;
  }
  // The digit travels as its character code, 'A' as 65; the cast to uint8_t keeps it within the
  // 0xFF that ReadLoadReport accepts.
  channel.Send(TMessageType::Loaded,
               TPayloadWriter().U32(static_cast<uint8_t>(AlignmentDigit(loaded.function))).Bytes(loaded.skipReason).Payload());
  if (!loaded.skipReason.empty()) return nullptr;
  if (confinement == TConfinement::Now)
    EnterSandbox(channel.Fd());
  else
    EndStartUpFileLimit();
  return loaded.function;
}

bool ReadLoadReport(const TMessage& message, TLoadReport& report) {
  if (message.type == TMessageType::Loaded) {
    if (report.loaded || report.error) throw TProtocolError("the candidate's process reported its loading twice");
    TPayloadReader reader(message.payload);
    const uint32_t digit = reader.U32();
    report.skipReason = reader.Bytes();
    reader.End();
    const std::string digits = "0123456789ABCDEF";
    // The range is tested before the cast, which would drop the high bits: 0x141 would otherwise
    // pass as 'A' (0x41).
    if (digit > 0xFF || digits.find(static_cast<char>(digit)) == std::string::npos)
      throw TProtocolError("the candidate's process sent a bad alignment digit");
    report.alignmentDigit = static_cast<char>(digit);
    report.loaded = true;
    return true;
  }
  if (message.type == TMessageType::LoadFailed) {
    if (report.loaded || report.error) throw TProtocolError("the candidate's process reported its loading twice");
    TPayloadReader reader(message.payload);
    const uint32_t kind = reader.U32();
    std::string text = reader.Bytes();
    reader.End();
    if (kind > static_cast<uint32_t>(LAST_LOAD_ERROR_KIND))
      throw TProtocolError("the candidate's process sent an unknown load error");
    report.error.emplace(static_cast<TLoadErrorKind>(kind), text);
    return true;
  }
  // A LoadFailed report leaves loaded false, so a message of another type after it also ends here.
  if (!report.loaded) throw TProtocolError("the candidate's process reported before loading");
  return false;
}


// A timeout and a crash share one error kind; only the text tells them apart.
TLoadError CrashWhileLoading(const TCandidateLibrary& source, const TChildEnd& end) {
  // A library that is merely slow to load has not crashed: say so.
  if (end.kind == TChildEnd::TKind::TimedOut)
    return TLoadError(TLoadErrorKind::CrashedWhileLoading,
                      "candidate " + Quoted(source.path) +
                          " timed out while loading: the library's start-up code did not finish within --timeout");
  return TLoadError(TLoadErrorKind::CrashedWhileLoading,
                    "candidate " + Quoted(source.path) + " crashed while loading: " + DescribeEnd(end) +
                        " in the library's start-up code");
}

std::string EndedBadly(const TCandidateLibrary& source, const TLoadReport& report, const TChildEnd& end,
                       const std::string& where) {
  // The order matters: a load error the child reported is more exact than its end, and without any
  // report the end can only be put down to loading.
  if (report.error) return report.error->what();
  if (!report.loaded) return CrashWhileLoading(source, end).what();
  // What the work raised says itself what went wrong ("changed rbp").
  if (end.kind == TChildEnd::TKind::Failed) return end.detail + " " + where;
  return DescribeEnd(end) + " " + where;
}

// A child that declined but then crashed or timed out does not count as declined.
bool Declined(const TLoadReport& report, const TChildEnd& end) {
  return report.loaded && !report.skipReason.empty() && end.kind == TChildEnd::TKind::Finished;
}

}  // namespace quarvel::external
