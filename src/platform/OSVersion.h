// The running system's identity: the kernel (uname) and the distribution's
// name (os-release).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::platform {

struct KernelIdentity {
  std::string release;  // e.g. "6.1.0-18-amd64"
  std::string version;  // e.g. "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
};

// uname(); false with errno set when it fails.
bool QueryKernel(KernelIdentity& kernel);

struct KernelRelease {
  uint32_t major;
  uint32_t minor;
  uint32_t patch;
};

// The leading "major.minor.patch" numbers of a kernel release; a missing
// part is 0 ("6.1-rc2" gives 6.1.0).
KernelRelease ParseKernelRelease(std::string_view release);

// PRETTY_NAME, else NAME, of an os-release file's contents (quotes and
// backslash escapes removed); empty when neither is present.
std::string DistributionNameFromOsRelease(std::string_view contents);

// The distribution's name from /etc/os-release, or /usr/lib/os-release when
// that is missing; empty when neither can be read.
std::string ReadDistributionName();

}  // namespace quarvel::platform
