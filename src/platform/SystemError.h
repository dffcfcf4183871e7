// The operating system's last error (errno) raised as std::system_error,
// with the failing operation named in the message.
#pragma once

namespace quarvel::platform {

[[noreturn]] void RaiseLastOSError(const char* operation);
[[noreturn]] void RaiseOSError(int code, const char* operation);

}  // namespace quarvel::platform
