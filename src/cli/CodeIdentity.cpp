/*
 * Flattens an optional code identity into three result fields, empty when there is none.
 */
#include "cli/CodeIdentity.h"

namespace quarvel::cli {

results::TCodeFields CodeFields(const std::optional<TCodeIdentity>& code) {
  if (!code) return {};
  return {code->library.path, code->library.sha256, code->symbol};
}

}  // namespace quarvel::cli
