/*
 * Turns a child's reports into byte frames and back into messages. A payload is built field by
 * field with the writer, framed and written to the pipe by the channel, cut out of the collected
 * bytes by the assembler, then taken apart with the reader. Payloads carry no field names or
 * types, so the reader must ask for the fields in the order they were written and finish with End.
 * Numbers travel in the machine's own byte order, which suits two processes on one machine.
 */
#include "external/Messages.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace quarvel::external {
namespace {

constexpr std::size_t FRAME_HEADER = 5;

void AppendU32(std::string& to, uint32_t value) {
  char bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  to.append(bytes, sizeof bytes);
}

uint32_t ReadU32(std::string_view from) {
  uint32_t value;
  std::memcpy(&value, from.data(), sizeof value);
  return value;
}

// Relies on the enum's values running without gaps from Loaded to LAST_MESSAGE_TYPE; a type added
// at the end must move that constant too.
bool KnownType(uint8_t type) {
  return type >= static_cast<uint8_t>(TMessageType::Loaded) && type <= static_cast<uint8_t>(LAST_MESSAGE_TYPE);
}

}  // namespace

TRunToken TRunToken::Fresh() {
  constexpr std::size_t TOKEN_BYTES = 16;
  TRunToken token;
  token.bytes_.resize(TOKEN_BYTES);
  std::size_t filled = 0;
  // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from what
  // is already filled.
  while (filled < TOKEN_BYTES) {
    const ssize_t got = ::getrandom(token.bytes_.data() + filled, TOKEN_BYTES - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::system_error(errno, std::system_category(), "getrandom");
    filled += static_cast<std::size_t>(got);
  }
  return token;
}

TPayloadWriter& TPayloadWriter::U32(uint32_t value) {
  AppendU32(payload_, value);
  return *this;
}

TPayloadWriter& TPayloadWriter::Double(double value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof bytes);
  payload_.append(bytes, sizeof bytes);
  return *this;
}

TPayloadWriter& TPayloadWriter::Bytes(std::string_view bytes) {
  AppendU32(payload_, static_cast<uint32_t>(bytes.size()));
  payload_.append(bytes);
  return *this;
}

// Takes eight bytes whether or not there is a value: an absent one is written as flag 0 and a 0 in
// its place.
TPayloadWriter& TPayloadWriter::OptionalI32(const std::optional<int32_t>& value) {
  Bool(value.has_value());
  return I32(value.value_or(0));
}

std::string_view TPayloadReader::Take(std::size_t size) {
  if (rest_.size() < size) throw TProtocolError("a report from the candidate's process ends early");
  const std::string_view taken = rest_.substr(0, size);
  rest_.remove_prefix(size);
  return taken;
}

uint32_t TPayloadReader::U32() { return ReadU32(Take(4)); }

bool TPayloadReader::Bool() {
  const uint32_t value = U32();
  if (value > 1) throw TProtocolError("a report from the candidate's process holds a bad flag");
  return value == 1;
}

double TPayloadReader::Double() {
  double value;
  std::memcpy(&value, Take(sizeof value).data(), sizeof value);
  return value;
}

std::string TPayloadReader::Bytes() {
  const uint32_t size = U32();
  return std::string(Take(size));
}

std::optional<int32_t> TPayloadReader::OptionalI32() {
  const bool present = Bool();
  // Read even when the flag says absent, or the next field would start four bytes early.
  const int32_t value = I32();
  return present ? std::optional<int32_t>(value) : std::nullopt;
}

void TPayloadReader::End() const {
  if (!rest_.empty()) throw TProtocolError("a report from the candidate's process is longer than expected");
}

void TReportChannel::Send(TMessageType type, std::string_view payload) {
  std::string frame;
  AppendU32(frame, static_cast<uint32_t>(payload.size()));
  frame.push_back(static_cast<char>(type));
  frame.append(payload);
  std::string_view rest = frame;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    // _exit skips exit handlers and the flushing of streams.
    if (written <= 0) ::_exit(127);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TReportChannel::SendStandingStill(TMessageType type) {
  if (!StandsStillWhenSent(type)) throw std::logic_error("a report the parent does not stamp standing still");
  Send(type);
  ::kill(::getpid(), SIGSTOP);
}

std::optional<TMessage> TMessageAssembler::Next() {
  if (buffer_.size() < FRAME_HEADER) return std::nullopt;
  const uint32_t size = ReadU32(buffer_);
  const auto type = static_cast<uint8_t>(buffer_[4]);
  // Checked as soon as the header is in, so a senseless length fails at once instead of leaving
  // the parent waiting for bytes that never come.
  if (size > LARGEST_PAYLOAD || !KnownType(type))
    throw TProtocolError("the candidate's process wrote something that is not a report");
  // A 4-byte payload makes a 9-byte frame: with 7 bytes collected nothing is removed, and a later
  // call starts again from the same header.
  if (buffer_.size() < FRAME_HEADER + size) return std::nullopt;
  TMessage message{static_cast<TMessageType>(type), buffer_.substr(FRAME_HEADER, size), {}, {}};
  buffer_.erase(0, FRAME_HEADER + size);
  return message;
}

}  // namespace quarvel::external
