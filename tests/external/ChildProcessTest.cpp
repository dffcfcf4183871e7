// Work run in a child process: its reports arrive in order, and every way a
// child can end badly is told apart, with the caller unharmed.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "external/ChildProcess.h"

namespace quarvel::external {
namespace {

using namespace std::chrono_literals;
using TKind = TChildEnd::TKind;

struct TRun {
  TChildEnd end;
  std::vector<uint32_t> numbers;  // the payloads of the TestStarted reports
};

TRun RunWork(const std::function<void(TReportChannel&)>& work, std::chrono::milliseconds timeout = 20s) {
  TRun run;
  run.end = RunInChild(work, timeout, [&](const TMessage& message) {
    TPayloadReader reader(message.payload);
    run.numbers.push_back(reader.U32());
    reader.End();
  });
  return run;
}

void Report(TReportChannel& channel, uint32_t number) {
  channel.Send(TMessageType::TestStarted, TPayloadWriter().U32(number).Payload());
}

TEST(ChildProcess, DeliversTheReportsOfWorkThatFinishes) {
  const TRun run = RunWork([](TReportChannel& channel) {
    for (uint32_t test = 1; test <= 20; ++test) Report(channel, test);
  });
  EXPECT_EQ(run.end.kind, TKind::Finished) << DescribeEnd(run.end);
  ASSERT_EQ(run.numbers.size(), 20u);
  EXPECT_EQ(run.numbers.back(), 20u);
}

TEST(ChildProcess, TellsEveryBadEndApart) {
  struct Row {
    const char* what;
    std::function<void(TReportChannel&)> work;
    TKind kind;
    std::string description;
  };
  const Row rows[] = {
      // The default action, as a sanitizer's handler would turn the fault into an abort.
      {"a segmentation fault",
       [](TReportChannel&) {
         ::signal(SIGSEGV, SIG_DFL);
         ::raise(SIGSEGV);
       },
       TKind::Signalled, "killed by signal 11"},
      {"an abort", [](TReportChannel&) { std::abort(); }, TKind::Signalled, "killed by signal 6"},
      {"exit(0) before finishing", [](TReportChannel&) { std::exit(0); }, TKind::Exited, "exited with code 0"},
      {"exit(3)", [](TReportChannel&) { ::_exit(3); }, TKind::Exited, "exited with code 3"},
      {"an exception", [](TReportChannel&) { throw std::runtime_error("bad input"); }, TKind::Failed,
       "raised \"bad input\""},
      {"bytes that are not a report",
       [](TReportChannel& channel) {
         channel.Send(static_cast<TMessageType>(99), "garbage");
         for (;;) ::pause();
       },
       TKind::BrokeProtocol, "the candidate's process wrote something that is not a report"},
  };
  for (const Row& row : rows) {
    const TRun run = RunWork(row.work);
    EXPECT_EQ(run.end.kind, row.kind) << row.what;
    EXPECT_EQ(DescribeEnd(run.end), row.description) << row.what;
  }
}

TEST(ChildProcess, EndsWorkThatRunsPastItsTimeAndKeepsWhatItReported) {
  const auto started = std::chrono::steady_clock::now();
  const TRun run = RunWork(
      [](TReportChannel& channel) {
        Report(channel, 7);
        for (;;) ::pause();
      },
      300ms);
  EXPECT_EQ(run.end.kind, TKind::TimedOut);
  EXPECT_EQ(DescribeEnd(run.end), "timed out");
  EXPECT_EQ(run.numbers, std::vector<uint32_t>{7});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(ChildProcess, EndsAChildThatClosedItsChannelButLivesOn) {
  const TRun run = RunWork(
      [](TReportChannel&) {
        for (int fd = 3; fd < 64; ++fd) ::close(fd);
        for (;;) ::pause();
      },
      300ms);
  EXPECT_EQ(run.end.kind, TKind::TimedOut);
}

TEST(ChildProcess, ARejectedReportEndsTheChild) {
  const TChildEnd end = RunInChild(
      [](TReportChannel& channel) {
        Report(channel, 1);
        for (;;) ::pause();
      },
      20s, [](const TMessage&) { throw TProtocolError("a report out of order"); });
  EXPECT_EQ(end.kind, TKind::BrokeProtocol);
  EXPECT_EQ(DescribeEnd(end), "a report out of order");
}

TEST(ReportPayload, ReadsBackWhatWasWrittenAndRejectsShortOrLongPayloads) {
  const std::string bytes("a\0\xff", 3);
  const std::string payload =
      TPayloadWriter().I32(-5).Bytes(bytes).OptionalI32(std::nullopt).OptionalI32(9).Double(1.5).Bool(true).Payload();
  TPayloadReader reader(payload);
  EXPECT_EQ(reader.I32(), -5);
  EXPECT_EQ(reader.Bytes(), bytes);
  EXPECT_EQ(reader.OptionalI32(), std::nullopt);
  EXPECT_EQ(reader.OptionalI32(), 9);
  EXPECT_EQ(reader.Double(), 1.5);
  EXPECT_TRUE(reader.Bool());
  EXPECT_NO_THROW(reader.End());

  TPayloadReader longer(payload);
  longer.I32();
  EXPECT_THROW(longer.End(), TProtocolError);
  // A length field larger than what follows.
  const std::string tooShort = TPayloadWriter().U32(1000).Payload();
  TPayloadReader truncated(tooShort);
  EXPECT_THROW(truncated.Bytes(), TProtocolError);
}

}  // namespace
}  // namespace quarvel::external
