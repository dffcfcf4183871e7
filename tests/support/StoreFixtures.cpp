/*
 * Writes the text of cumulative result files and hands out throwaway stores to test against. The
 * block functions share one header and one digit rule, and differ in the columns of their lines. A
 * store is asked for by back-end name: a table maps the name to a maker, which returns an object
 * that owns either a temporary folder or a database on the test server. Destroying that object
 * removes what it owns, so it must outlive every use of its location.
 */
#include "support/StoreFixtures.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>

#include "store/PostgresConnection.h"
#include "store/StoreBackEnds.h"

namespace quarvel::testing {
namespace {

std::string Headers(const TFixtureMachine& machine, const std::string& date, const char* kind) {
  return "[" + date + "] Running \"quarvel\" " + kind + " version 1.6.4 with compiler settings: \"R- Q- O+\".\r\n" +
         "OS: \"" + machine.os + "\". CPU :\"" + machine.cpu + " / " + machine.extensions + "\".\r\n";
}

// Gives a digit to names that end in an underscore and a letter from a to d: "_a" is 0, "_b" 4,
// "_c" 8 and "_d" C; other names get 0. The name must not be empty, and a name ending in one of
// those letters needs a character before it.
std::string DigitOf(const std::string& name) {
  static const std::string DIGITS = "048C";
  const char copy = name.back();
  return copy >= 'a' && copy <= 'd' && name[name.size() - 2] == '_' ? std::string(1, DIGITS[copy - 'a']) : "0";
}

}  // namespace

std::string BenchmarkBlock(const TFixtureMachine& machine, const std::string& date, const TTotals& totals) {
  std::string block = Headers(machine, date, "benchmark");
  // The two scores always add up to the total: 410 is written as 400, 10, 410, and 7 as 4, 3, 7.
  for (const auto& [name, total] : totals)
    block += name + "\t" + DigitOf(name) + "\t" + std::to_string(total - std::min(10, total / 2)) + "\t" +
             std::to_string(std::min(10, total / 2)) + "\t" + std::to_string(total) + "\r\n";
  return block + "\r\n";
}

std::string ValidationBlock(const TFixtureMachine& machine, const std::string& date, const TVerdicts& verdicts) {
  std::string block = Headers(machine, date, "validation");
  for (const auto& [name, verdict] : verdicts) block += name + "\t" + DigitOf(name) + "\t" + verdict + "\r\n";
  return block + "\r\n";
}

std::string BenchmarkFileName(const TFixtureMachine& machine) {
  return "PosEx_1.6.4_Benchmark_" + machine.processorClass + ".txt";
}

std::string ValidationFileName(const TFixtureMachine& machine) {
  return "PosEx_1.6.4_Validation_" + machine.processorClass + ".txt";
}

std::optional<std::string> TestServerUrl() {
  // A variable that is set but empty counts as not set, so the search goes on to the file.
  if (const char* url = std::getenv("QUARVEL_TEST_POSTGRES"); url && *url) return std::string(url);
#ifdef QUARVEL_TEST_POSTGRES_URL_FILE
  std::ifstream file(QUARVEL_TEST_POSTGRES_URL_FILE);
  std::string url;
  if (std::getline(file, url) && !url.empty()) return url;
#endif
  return std::nullopt;
}

bool RequireTestServer() {
  const char* required = std::getenv("QUARVEL_REQUIRE_TEST_POSTGRES");
  return required && std::string(required) == "1";
}

TTestDatabase::TTestDatabase(const std::string& serverUrl) : serverUrl_(serverUrl) {
  // The process id keeps test processes running at the same time apart, and the counter keeps the
  // databases of one process apart.
  static std::atomic<int> counter{0};
  name_ = "quarvel_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  // The test server's URL names the database "postgres"; the new one
  // takes its place.
  const std::size_t slash = serverUrl.find('/', serverUrl.find("://") + 3);
  // The slash is searched for behind "://", so the URL needs one after its host. Parameters are
  // kept: "/postgres?x=1" becomes "/" plus the new name plus "?x=1".
  const std::size_t end = serverUrl.find('?', slash);
  url_ = serverUrl.substr(0, slash + 1) + name_ + (end == std::string::npos ? "" : serverUrl.substr(end));
  // Sent over the server's own URL, since the new database cannot be connected to before it
  // exists.
  store::OpenPostgresStore(serverUrl_, store::TOpenMode::ExistingOnly)->Execute("CREATE DATABASE " + name_);
}

TTestDatabase::~TTestDatabase() {
  try {
    // PostgreSQL refuses to drop the database a session is connected to, hence the server's URL
    // again; FORCE ends sessions a test left open, which would otherwise block the drop.
    store::OpenPostgresStore(serverUrl_, store::TOpenMode::ExistingOnly)->Execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The server is gone; it takes its databases along.
  }
}

namespace {

// A store file in a folder of its own, without changing the working folder.
class TTestStoreFile final : public TTestStore {
 public:
  TTestStoreFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-store-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    folder_ = pattern;
  }
  ~TTestStoreFile() override {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // The "stores" folder is not created here, so opening the store has to create it.
  std::string Location() const override { return folder_ + "/stores/results.db"; }

 private:
  std::string folder_;
};

class TTestStoreDatabase final : public TTestStore {
 public:
  explicit TTestStoreDatabase(const std::string& server) : database_(server) {}
  std::string Location() const override { return database_.Url(); }

 private:
  TTestDatabase database_;
};

std::unique_ptr<TTestStore> NewServerStore(std::string& whyNot) {
  const std::optional<std::string> server = TestServerUrl();
  if (server) return std::make_unique<TTestStoreDatabase>(*server);
  // An empty reason marks the case where the server is required: the next step then throws, so the
  // test fails instead of being skipped.
  whyNot = RequireTestServer() ? "" : "no PostgreSQL test server: set QUARVEL_TEST_POSTGRES to a postgresql:// URL, "
                                      "or install Debian's postgresql package so that the suite's fixture starts one";
  if (whyNot.empty()) throw std::runtime_error("no PostgreSQL test server, and QUARVEL_REQUIRE_TEST_POSTGRES is set");
  return nullptr;
}

// One row a back end.
const std::map<std::string, std::function<std::unique_ptr<TTestStore>(std::string&)>> TEST_STORES = {
    {"sqlite", [](std::string&) -> std::unique_ptr<TTestStore> { return std::make_unique<TTestStoreFile>(); }},
    {"postgresql", NewServerStore},
};

}  // namespace

// The names come from the store's own list and not from TEST_STORES, so a back end added there
// without a row here makes NewTestStore throw.
std::vector<std::string> StoreBackEndNames() {
  std::vector<std::string> names;
  for (const store::TStoreBackEnd& backEnd : store::StoreBackEnds()) names.emplace_back(backEnd.name);
  return names;
}

// Check the returned pointer, not whyNot, to see whether to skip: whyNot is left untouched when a
// store is made.
std::unique_ptr<TTestStore> NewTestStore(const std::string& backEnd, std::string& whyNot) {
  const auto found = TEST_STORES.find(backEnd);
  if (found == TEST_STORES.end())
    throw std::runtime_error("the back end " + backEnd + " has no row in the tests' TEST_STORES");
  return found->second(whyNot);
}

}  // namespace quarvel::testing
