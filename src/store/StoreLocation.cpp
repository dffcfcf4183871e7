/*
 * Takes store locations apart to find a password, mask it or choose the back end. MaskedLocation
 * and PasswordOf share two scanners, one for the user part and one for the parameters; both return
 * half-open ranges of positions in the URL, which serve equally to replace and to extract.
 * Connecting and the server test both go through BackEndOf, so they agree on what a server is.
 */
#include "store/StoreLocation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "store/StoreBackEnds.h"

namespace quarvel::store {
namespace {

constexpr const char* MASK = "***";

// The user part of a URL ("user:password" before the '@' of the
// authority), as positions in the URL; nothing when it has none.
struct TUserInfo {
  std::size_t begin;
  std::size_t end;
};

std::optional<TUserInfo> UserInfoOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  const std::size_t begin = scheme + 3;
  const std::size_t authorityEnd = url.find_first_of("/?", begin);
  const std::size_t at = url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
  if (at == std::string::npos || at < begin) return std::nullopt;
  return TUserInfo{begin, at};
}

std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' that two hex digits do not follow is kept as it is; "p%40ss" becomes "p@ss".
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Where "password=" values start in the URL's parameters.
std::vector<std::pair<std::size_t, std::size_t>> PasswordParameters(const std::string& url) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return found;
  for (std::size_t at = query + 1; at < url.size();) {
    // For the last parameter find gives npos, which min turns into the end of the URL.
    const std::size_t end = std::min(url.find('&', at), url.size());
    constexpr std::string_view KEY = "password=";
    if (std::string_view(url).substr(at, end - at).starts_with(KEY)) found.emplace_back(at + KEY.size(), end);
    at = end + 1;
  }
  return found;
}

}  // namespace

bool IsServerLocation(const std::string& location) { return !BackEndOf(location).schemes.empty(); }

std::string DefaultStoreFile() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over like an unset one.
  if (dataHome && *dataHome == '/') return std::string(dataHome) + "/quarvel/results.db";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/quarvel/results.db";
}

std::string MaskedLocation(const std::string& location) {
  if (!IsServerLocation(location)) return location;
  std::string masked = location;
  // Parameters first: they lie after the user part, so its positions stay.
  const auto parameters = PasswordParameters(masked);
  // Goes from the last value to the first: the mask can differ in length from the value, which
  // would shift every range behind it.
  for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
    masked.replace(it->first, it->second - it->first, MASK);
  if (const std::optional<TUserInfo> user = UserInfoOf(masked)) {
    const std::size_t colon = masked.find(':', user->begin);
    if (colon != std::string::npos && colon < user->end) masked.replace(colon + 1, user->end - colon - 1, MASK);
  }
  return masked;
}

std::string PasswordOf(const std::string& url) {
  // Returns on the first pass, so a password= parameter wins over the user part even when its
  // value is empty. Decoding comes after the cut, so an encoded delimiter cannot move the ends.
  for (const auto& [begin, end] : PasswordParameters(url)) return PercentDecoded(url.substr(begin, end - begin));
  if (const std::optional<TUserInfo> user = UserInfoOf(url)) {
    const std::size_t colon = url.find(':', user->begin);
    if (colon != std::string::npos && colon < user->end)
      return PercentDecoded(url.substr(colon + 1, user->end - colon - 1));
  }
  return {};
}

std::unique_ptr<IStoreConnection> ConnectStore(const std::string& location, TOpenMode mode) {
  return BackEndOf(location).open(location, mode);
}

std::string StoreLocationHelp() {
  std::string help = "The results store: ";
  // Collected apart, so that the file's text comes first whatever the order of the table.
  std::string servers;
  for (const TStoreBackEnd& backEnd : StoreBackEnds()) {
    if (backEnd.schemes.empty())
      help += std::string(backEnd.locationHelp) + " (default " + DefaultStoreFile() + ")";
    else
      servers += std::string(" or ") + backEnd.locationHelp;
  }
  return help + servers;
}

}  // namespace quarvel::store
