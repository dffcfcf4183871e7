// The members of the frame every result document shares, written in this
// order: {"format_version", "kind", "context", "entries"}.
#pragma once

namespace quarvel::results {

inline constexpr char FORMAT_VERSION_KEY[] = "format_version";
inline constexpr char KIND_KEY[] = "kind";
inline constexpr char CONTEXT_KEY[] = "context";
inline constexpr char ENTRIES_KEY[] = "entries";

}  // namespace quarvel::results
