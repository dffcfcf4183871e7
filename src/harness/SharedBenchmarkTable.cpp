/*
 * Fills StringArray if it is empty, under a mutex so that concurrent callers cannot fill it
 * together.
 */
#include <mutex>

#include "harness/BenchmarkData.h"

namespace quarvel {
namespace {

std::mutex benchmarkTableMutex;

}  // namespace

void EnsureBenchmarkTable() {
  std::lock_guard lock(benchmarkTableMutex);
  if (StringArray.empty()) FillBenchmarkTable();
}

}  // namespace quarvel
