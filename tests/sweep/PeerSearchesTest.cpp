// The peers are wrapped to the PosEx contract before anything is timed.
#include "sweep/PeerSearches.h"

#include <gtest/gtest.h>

#include "support/ContractChecker.h"

namespace quarvel::peers {
namespace {

TEST(PeerSearches, EveryWrapperMeetsTheContract) {
  for (const TPeer& peer : PEERS) {
    testing::CheckOptions options;
    options.mayReadTerminator = false;
    for (const std::string& failure : testing::CheckContract(peer.function, options))
      ADD_FAILURE() << peer.name << ": " << failure;
  }
}

}  // namespace
}  // namespace quarvel::peers
