// The report channel from a child process to its parent: framed messages
// (a 32-bit payload length, a type byte, the payload) over a pipe, and
// payloads built and read field by field. The parent trusts nothing it
// receives: every read is bounds-checked and a malformed message throws
// TProtocolError.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel::external {

enum class TMessageType : uint8_t {
  Loaded = 1,     // the candidate is loaded: alignment digit, skip reason
  LoadFailed,     // load error kind and message
  TestStarted,    // test or workload number, random state at its start
  Result,         // the outcome of the job
  Error,          // the job raised an exception: its message
  Finished,       // the job returned; the child ends next: the run's token
  TimingStarted,  // the timed runs begin
  Started,        // the child's first report, by the program's own code: the worker's process id, the namespaces missing
};
inline constexpr TMessageType LAST_MESSAGE_TYPE = TMessageType::Started;

// The start of the timed runs is stamped with the child's processor time
// while the child is stopped: read whenever this process next runs, which
// on a busy machine may be many milliseconds later, it would leave out what
// the child used meanwhile, and a claim the runs' processor time must match
// would then be held against too little.
constexpr bool StandsStillWhenSent(TMessageType type) { return type == TMessageType::TimingStarted; }

// A fresh random value per child run that only the program's own code in the
// child sends, as the payload of Finished: bytes replayed from another run,
// or written by code that does not know the protocol, do not end a run as
// finished.
class TRunToken {
 public:
  static TRunToken Fresh();
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

struct TMessage {
  TMessageType type;
  std::string payload;
  // Stamped by the parent as the message is read: the time since the child
  // was started, by the parent's clock, and the processor time the child
  // has used by then, as the kernel accounts it.
  std::chrono::nanoseconds sinceStart{0};
  std::chrono::nanoseconds childProcessorTime{0};
};

class TProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest payload the parent accepts (a failing input is at most a few
// texts of a few MiB).
inline constexpr uint32_t LARGEST_PAYLOAD = 256u << 20;

class TPayloadWriter {
 public:
  TPayloadWriter& U32(uint32_t value);
  TPayloadWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  TPayloadWriter& Bool(bool value) { return U32(value ? 1 : 0); }
  TPayloadWriter& Double(double value);
  TPayloadWriter& Bytes(std::string_view bytes);
  TPayloadWriter& OptionalI32(const std::optional<int32_t>& value);
  const std::string& Payload() const { return payload_; }

 private:
  std::string payload_;
};

class TPayloadReader {
 public:
  explicit TPayloadReader(std::string_view payload) : rest_(payload) {}
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bool();
  double Double();
  std::string Bytes();
  std::optional<int32_t> OptionalI32();
  // Throws unless everything was read.
  void End() const;

 private:
  std::string_view Take(std::size_t size);
  std::string_view rest_;
};

// The child's end: writes whole messages, retrying on interruption. A
// failed write (the parent is gone) ends the child at once.
class TReportChannel {
 public:
  explicit TReportChannel(int fd) : fd_(fd) {}
  void Send(TMessageType type, std::string_view payload = {});
  // Sends a report of a type the parent stamps while the child stands still
  // (StandsStillWhenSent), and stops this process until the parent has read
  // the child's processor time and lets it go on.
  void SendStandingStill(TMessageType type);
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// The parent's end: collects bytes as they arrive and yields whole messages.
class TMessageAssembler {
 public:
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message, if one has arrived; throws TProtocolError on
  // an unknown type or an oversized length.
  std::optional<TMessage> Next();
  bool HoldsPartialMessage() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
};

}  // namespace quarvel::external
