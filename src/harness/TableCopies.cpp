#include "harness/TableCopies.h"

#include <map>
#include <numeric>
#include <stdexcept>
#include <mutex>
#include <string>

#include "harness/BenchmarkData.h"

namespace quarvel::workloads {
namespace {

// Where a string's characters keep their place within a cache line.
constexpr std::size_t LINE_BYTES = 64;
// Zero bytes after the last string: every aligned block a search may read
// after a terminator lies in the copy.
constexpr std::size_t TAIL_BYTES = LINE_BYTES;
// A block of several copies fills whole pages of this size (or of a
// multiple of it); the block's views lie one after another.
constexpr std::size_t PAGE_BYTES = 4096;

// The header, characters and terminator a string shows a candidate.
std::string_view ShownBytes(const SharedString& string) {
  const CountedString handle = string.Handle();
  if (handle == nullptr) return {};
  return {handle - HEADER_SIZE, static_cast<std::size_t>(HEADER_SIZE + string.Length() + 1)};
}

// The bytes of one copy, pattern and text of each pair in table order (a
// string the table holds once, such as a pattern of several pairs, is laid
// out once), and where each string's characters start in it.
class TCopyLayout {
 public:
  uintptr_t Place(const SharedString& string) {
    const CountedString handle = string.Handle();
    if (handle == nullptr) return 0;
    const auto [known, added] = offsets_.try_emplace(handle, 0);
    if (!added) return known->second;
    const std::size_t line = reinterpret_cast<uintptr_t>(handle) % LINE_BYTES;
    std::size_t chars = bytes_.size() + HEADER_SIZE;
    chars += (line + LINE_BYTES - chars % LINE_BYTES) % LINE_BYTES;
    bytes_.resize(chars - HEADER_SIZE);
    bytes_.append(ShownBytes(string));
    known->second = chars;
    return chars;
  }
  // The bytes of as many copies as fill whole pages, one after another,
  // each a whole number of lines long so that every copy keeps the places
  // within the lines; `stride` is the distance from one to the next.
  std::string Finish(std::size_t& stride) {
    bytes_.append(TAIL_BYTES, '\0');
    stride = (bytes_.size() + LINE_BYTES - 1) / LINE_BYTES * LINE_BYTES;
    bytes_.resize(stride);
    const std::size_t copies = PAGE_BYTES / std::gcd(stride, PAGE_BYTES);
    std::string repeated;
    for (std::size_t copy = 0; copy < copies; ++copy) repeated += bytes_;
    return repeated;
  }

 private:
  std::string bytes_;
  std::map<CountedString, uintptr_t> offsets_;
};

// Each string of the table, pattern and text of each pair, in table order.
template <class Visit>
void ForEachTableString(Visit visit) {
  for (std::size_t pair = 0; pair < StringArray.size(); ++pair) {
    visit(SubStrArray[pair]);
    visit(StringArray[pair]);
  }
}

bool MadeFromTheTable(const TTableCopies& copies) {
  std::size_t string = 0, offset = 0;
  bool same = copies.halves[0].mapping.Mapped() && copies.halves[1].mapping.Mapped() &&
              copies.madeFromHandles.size() == 2 * StringArray.size();
  if (same)
    ForEachTableString([&](const SharedString& shown) {
      const std::string_view bytes = ShownBytes(shown);
      same = same && copies.madeFromHandles[string++] == shown.Handle() &&
             copies.madeFromBytes.compare(offset, bytes.size(), bytes) == 0;
      offset += bytes.size();
    });
  return same && offset == copies.madeFromBytes.size();
}

void MakeTableCopies(TTableCopies& copies) {
  copies = {};
  const std::size_t half = StringArray.size() / 2;
  copies.halves[0].firstPair = 0;
  copies.halves[0].endPair = copies.halves[1].firstPair = half;
  copies.halves[1].endPair = StringArray.size();
  copies.halves[0].copies = FIRST_HALF_COPIES;  // at least; a whole number of blocks
  copies.halves[1].copies = SECOND_HALF_COPIES;
  copies.subStrs.resize(StringArray.size());
  copies.strings.resize(StringArray.size());
  for (TCopiedHalf& copied : copies.halves) {
    TCopyLayout layout;
    for (std::size_t pair = copied.firstPair; pair < copied.endPair; ++pair) {
      copies.subStrs[pair] = layout.Place(SubStrArray[pair]);
      copies.strings[pair] = layout.Place(StringArray[pair]);
    }
    std::size_t stride = 0;
    const std::string block = layout.Finish(stride);
    const std::size_t perBlock = block.size() / stride;
    const auto views = static_cast<uint32_t>((copied.copies + perBlock - 1) / perBlock);
    copied.mapping = platform::TRepeatedMapping(block, views);
    if (copied.mapping.ViewBytes() != block.size())
      throw std::runtime_error("the benchmark table's copies need pages of 4096 bytes");
    const auto first = reinterpret_cast<uintptr_t>(copied.mapping.First());
    for (std::vector<uintptr_t>* column : {&copies.subStrs, &copies.strings})
      for (std::size_t pair = copied.firstPair; pair < copied.endPair; ++pair)
        if ((*column)[pair] != 0) (*column)[pair] += first;
    // The views follow each other with no gap, so every copy is one stride
    // after the one before, across the views too.
    copied.copyBytes = stride;
    copied.copies = static_cast<uint32_t>(views * perBlock);
  }
  ForEachTableString([&](const SharedString& shown) {
    copies.madeFromHandles.push_back(shown.Handle());
    copies.madeFromBytes.append(ShownBytes(shown));
  });
}

std::mutex copiesMutex;
TTableCopies tableCopies;
thread_local uint32_t nextCopy[2] = {0, 0};

}  // namespace

const TTableCopies& PrepareTableCopies() {
  EnsureBenchmarkTable();
  const std::lock_guard lock(copiesMutex);
  if (!MadeFromTheTable(tableCopies)) MakeTableCopies(tableCopies);
  return tableCopies;
}

uint32_t TakeCopies(const TTableCopies& copies, std::size_t half, uint32_t passes) {
  const uint32_t first = nextCopy[half] % copies.halves[half].copies;
  nextCopy[half] = static_cast<uint32_t>((first + static_cast<uint64_t>(passes)) % copies.halves[half].copies);
  return first;
}

}  // namespace quarvel::workloads
