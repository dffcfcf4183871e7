// Names that look like a mistyped one: the same name in another case, one
// that contains the other, or one a few edits away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::external {

// The closest first (then alphabetical), at most `limit` of them.
std::vector<std::string> CloseNames(std::string_view wanted, const std::vector<std::string>& names,
                                    std::size_t limit = 5);

}  // namespace quarvel::external
