// A set of enumeration members held in one unsigned word: member n is bit n.
// The processor records keep their feature and extension sets this way.
#pragma once

#include <cstdint>
#include <type_traits>

namespace quarvel {

template <class Enum, class Word>
class EnumSet {
  static_assert(std::is_unsigned_v<Word>);

 public:
  constexpr EnumSet() = default;
  static constexpr EnumSet FromBits(Word bits) {
    EnumSet set;
    set.bits_ = bits;
    return set;
  }

  constexpr bool Contains(Enum member) const { return (bits_ & Bit(member)) != 0; }
  constexpr void Include(Enum member) { bits_ |= Bit(member); }
  constexpr void Exclude(Enum member) { bits_ &= static_cast<Word>(~Bit(member)); }
  constexpr Word Bits() const { return bits_; }
  constexpr bool Empty() const { return bits_ == 0; }

  friend constexpr bool operator==(EnumSet, EnumSet) = default;

 private:
  static constexpr Word Bit(Enum member) { return static_cast<Word>(Word{1} << static_cast<unsigned>(member)); }

  Word bits_ = 0;
};

}  // namespace quarvel
