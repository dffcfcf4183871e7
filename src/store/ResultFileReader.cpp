/*
 * Picks the reader by what the file holds, not by its name: the bytes become UTF-8 text, and its
 * start decides who parses it.
 */
#include "store/ResultFileReader.h"

#include "platform/FileContents.h"
#include "store/CumulativeFileReader.h"
#include "store/JsonResultReader.h"
#include "store/StoreText.h"

namespace quarvel::store {

std::vector<TImportedRun> ReadResultFile(const std::string& path, const std::string& readerVersion) {
  std::string bytes;
  try {
    bytes = platform::ReadFileContents(path);
  } catch (const std::exception& error) {
    // Turns a failed read into the error type the header promises.
    throw TImportError(error.what());
  }
  if (bytes.empty()) throw TImportError(path + ": the file is empty");
  const std::string text = TextAsUtf8(path, bytes);
  // Text of nothing but blanks gives npos, so that test must come before the index.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '{') return {ReadJsonResult(path, text, readerVersion)};
  if (LooksLikeCumulativeFile(text)) return ReadCumulativeFile(path, text, readerVersion);
  throw TImportError(path + ":1: neither a cumulative validation or benchmark file nor a JSON result of quarvel-cli");
}

}  // namespace quarvel::store
