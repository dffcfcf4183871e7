/*
 * Throws std::system_error; RaiseLastOSError reads errno on entry, so call it before anything else
 * can overwrite errno.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <system_error>

namespace quarvel::platform {

void RaiseLastOSError(const char* operation) { RaiseOSError(errno, operation); }

void RaiseOSError(int code, const char* operation) {
  throw std::system_error(code, std::system_category(), operation);
}

}  // namespace quarvel::platform
