// Cumulative files and stores for the store's tests: blocks written as the
// window writes them, for machines of one's choosing, and a fresh store on
// each back end (a PostgreSQL database only where a test server runs).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::testing {

struct TFixtureMachine {
  std::string processorClass;  // as in the file names
  std::string cpu;             // the CPU text of a header, clock included
  std::string os = "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP";
  std::string extensions = "Intel MMX SSE SSE2 SSE3";
};

// One benchmark line per pair of name and total (score 2 is 10, or half
// of a total below 20; score 1 the rest).
using TTotals = std::vector<std::pair<std::string, int>>;
// One validation line per pair of name and verdict.
using TVerdicts = std::vector<std::pair<std::string, std::string>>;

std::string BenchmarkBlock(const TFixtureMachine& machine, const std::string& date, const TTotals& totals);
std::string ValidationBlock(const TFixtureMachine& machine, const std::string& date, const TVerdicts& verdicts);

// "PosEx_1.6.4_Benchmark_<class>.txt" and its validation sibling.
std::string BenchmarkFileName(const TFixtureMachine& machine);
std::string ValidationFileName(const TFixtureMachine& machine);

// The URL of a PostgreSQL server for tests: QUARVEL_TEST_POSTGRES, or the
// one the test fixture started; nothing when neither is there.
std::optional<std::string> TestServerUrl();
// True when QUARVEL_REQUIRE_TEST_POSTGRES is 1 (scripts/test.sh): the server
// tests then fail instead of skipping.
bool RequireTestServer();

// A new, empty database on the test server, dropped when the object goes.
class TTestDatabase {
 public:
  explicit TTestDatabase(const std::string& serverUrl);
  ~TTestDatabase();
  TTestDatabase(const TTestDatabase&) = delete;
  TTestDatabase& operator=(const TTestDatabase&) = delete;
  const std::string& Url() const { return url_; }

 private:
  std::string serverUrl_;
  std::string name_;
  std::string url_;
};

// A fresh store on one back end, for one test; removed when the object goes.
class TTestStore {
 public:
  virtual ~TTestStore() = default;
  virtual std::string Location() const = 0;
};

// The back ends the store knows (store/StoreBackEnds.h), by name: the list
// every back-end test runs on.
std::vector<std::string> StoreBackEndNames();

// A new store on that back end; nothing, with WhyNot, where the back end
// cannot run here (no test server). Raises for a back end that has no row
// in the tests' table of test stores yet.
std::unique_ptr<TTestStore> NewTestStore(const std::string& backEnd, std::string& whyNot);

}  // namespace quarvel::testing
