// The few kernel files the noise probe reads (/proc/stat, /proc/loadavg, the
// frequency governors under /sys), behind an interface so that tests replay
// files recorded on other machines.
#pragma once

#include <optional>
#include <string>

namespace quarvel::stats {

class ISystemFiles {
 public:
  virtual ~ISystemFiles() = default;
  // The file's contents, or nothing when it does not exist or cannot be read.
  virtual std::optional<std::string> Read(const std::string& path) const = 0;
};

// The files of this machine.
class TRealSystemFiles final : public ISystemFiles {
 public:
  std::optional<std::string> Read(const std::string& path) const override;
};

}  // namespace quarvel::stats
