// A digest of a run's answers in the order they were given: every timed
// call folds its answer in, so the program can tell from one number and a
// count that a run gave exactly the answers it had to, call for call. The
// checking stub of a loaded candidate folds the same way.
#pragma once

#include <cstdint>

namespace quarvel {

inline constexpr uint64_t ANSWER_FOLD_START = 0xcbf29ce484222325;
inline constexpr uint64_t ANSWER_FOLD_PRIME = 0x100000001b3;

// One answer folded into a running digest.
[[gnu::always_inline]] inline uint64_t FoldAnswer(uint64_t digest, int32_t answer) {
  return (digest ^ static_cast<uint32_t>(answer)) * ANSWER_FOLD_PRIME;
}

struct TAnswersDigest {
  uint64_t digest = ANSWER_FOLD_START;
  uint64_t calls = 0;
  bool operator==(const TAnswersDigest&) const = default;
};

// The fold of answers given one at a time.
class TAnswerFold {
 public:
  void Add(int32_t answer) {
    digest_.digest = FoldAnswer(digest_.digest, answer);
    ++digest_.calls;
  }
  const TAnswersDigest& Digest() const { return digest_; }

 private:
  TAnswersDigest digest_;
};

// The digests of the two workloads' calls in a run of each (or in several,
// the fold going on from one to the next).
struct TWorkloadAnswers {
  TAnswersDigest sub1, sub2;
  bool operator==(const TWorkloadAnswers&) const = default;
};

}  // namespace quarvel
