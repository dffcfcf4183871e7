// The namespaces a candidate's child runs in, each where the system allows
// it: a user namespace (no right over the program's process), a pid
// namespace (the program out of reach of kill(), and every process of the
// child ended with it), no network, System V objects of its own (removed
// with the child), and a mount namespace with a private view of the files:
// everything read-only, fresh empty file systems in memory on /tmp and
// /dev/shm, and a /proc that shows only the child's own processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::external {

enum class TNamespace : uint32_t { User = 1, Pid = 2, Network = 4, Ipc = 8, Mount = 16 };
using TNamespaceSet = uint32_t;  // TNamespace bits
inline constexpr TNamespaceSet EVERY_NAMESPACE = 31;

inline bool Holds(TNamespaceSet set, TNamespace kind) { return (set & static_cast<uint32_t>(kind)) != 0; }

// "user", "pid", "network", "ipc", "mount", in that order.
std::vector<std::string> NamespaceNames(TNamespaceSet set);

// The size of each private file system in memory of a child's view.
inline constexpr uint64_t PRIVATE_TMP_BYTES = uint64_t{16} << 20;

// The namespaces this system gives a child, found once by a probe process
// (the first call forks it; later calls return what it found). A pid
// namespace counts only with a mount namespace where a /proc of its own can
// be mounted, since a child's search for its descendants reads /proc.
TNamespaceSet GrantedNamespaces();

// In a freshly forked child: enters every namespace of wanted but the pid
// namespace, and sets up the private view of the files in the mount
// namespace. Returns those of them it could not get.
TNamespaceSet EnterNamespaces(TNamespaceSet wanted);

// In a child that entered a new pid namespace, in the namespace's first
// process: a /proc that shows the namespace's processes. False when the
// system refuses it.
bool MountOwnProc();

// In the process that runs a child's work, once its namespaces are set up:
// gives up every right the user namespace gave it, so that the work can
// neither undo the private view of the files nor trace or write into the
// namespace's first process.
void GiveUpNamespaceRights();

// The namespaces some child of this process ran without: those the probe
// found missing, and any a child could not get after all (NoteMissing).
void NoteMissingNamespaces(TNamespaceSet missing);
std::vector<std::string> MissingNamespaces();

}  // namespace quarvel::external
