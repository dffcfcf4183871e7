// Where work's stack frames lie within their memory pages. The system
// starts every process's stack at a random place, down to 16 bytes, so the
// stack variables of a timed loop (its result slots, a candidate's spills)
// lie at other distances from the table's strings, modulo the page, in
// every run; a processor that takes such distances for overlaps (4 KiB
// aliasing) then times the same code differently from one run to the
// next. Running the work at one place within the page removes that.
#pragma once

#include <cstddef>
#include <functional>

namespace quarvel::platform {

// Calls work with the stack moved down by less than a page, so that its
// frames lie at the same offsets within their pages in every call, however
// deep the caller's stack and wherever the system started it.
void CallAtFixedStackOffset(const std::function<void()>& work);

// The offset within its 4 KiB page of the caller's stack frame.
std::size_t StackOffsetHere();

}  // namespace quarvel::platform
