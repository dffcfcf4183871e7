// How a run's loaded candidates were kept apart: the context's
// "isolation" object, present in the results of a run that loaded one.
#pragma once

#include <string>
#include <vector>

#include "results/FieldTable.h"

namespace quarvel::results {

struct TIsolationFields {
  // "user", "pid", "network", "ipc", "mount": those the system refused the
  // candidates' processes; empty when they ran in every one.
  std::vector<std::string> missingNamespaces;
};

struct TIsolationContext {
  TIsolationFields isolation;
};

template <>
struct TFieldsOf<TIsolationFields> {
  using T = TIsolationFields;
  static constexpr auto fields = std::tuple{Field("missing_namespaces", &T::missingNamespaces)};
};

template <>
struct TFieldsOf<TIsolationContext> {
  using T = TIsolationContext;
  static constexpr auto fields = std::tuple{Field("isolation", &T::isolation)};
};

}  // namespace quarvel::results
