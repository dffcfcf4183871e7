// Bytes as text: hexadecimal digits, Latin-1 in UTF-8, escaped for a
// terminal, and the SHA-256 hash that names a library or an imported block.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ByteText.h"
#include "platform/PrintableText.h"
#include "platform/Sha256.h"

namespace quarvel::platform {
namespace {

using namespace std::string_literals;

TEST(ByteText, HexDigitsTwoAByteInEitherCase) {
  EXPECT_EQ(HexBytes(""), "");
  // The s suffix keeps the zero byte, at which a plain literal would end. 0x0a keeps its leading
  // zero, and 0xff must not widen as a negative char into more than two digits.
  EXPECT_EQ(HexBytes("\x00\x0a\x7f\xff"s), "000a7fff");
  EXPECT_EQ(HexBytes("\x0c\xab"s, THexLetters::Upper), "0CAB");
}

TEST(ByteText, HexDigitsReadBackAsTheirBytesAndNothingElseDoes) {
  const struct {
    const char* digits;
    std::optional<std::string> bytes;
    const char* why;
  } cases[] = {
      {"", ""s, "no digits, no bytes"},
      {"000a7fFF", "\x00\x0a\x7f\xff"s, "either case"},
      {"abc", std::nullopt, "an odd number of digits"},
      {"0g", std::nullopt, "a letter beyond f"},
      {"0 ", std::nullopt, "a space"},
  };
  // An empty input gives an empty string, which is a value; nullopt alone means refused.
  for (const auto& c : cases) EXPECT_EQ(BytesOfHex(c.digits), c.bytes) << c.why;
  EXPECT_EQ(BytesOfHex(HexBytes("\x01\xfe"s)), "\x01\xfe"s) << "the written form reads back";
}

TEST(ByteText, Latin1BytesBecomeTheirCharactersInUtf8) {
  EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
  // 0xe9 is 11101001: its top two bits go into 0xc3, the low six into 0xa9. Bytes below 0x80 stay
  // single.
  EXPECT_EQ(Latin1ToUtf8("\xe9t\xe9"s), "\xc3\xa9t\xc3\xa9"s) << "é";
  EXPECT_EQ(Latin1ToUtf8("\x00\x80\xff"s), "\x00\xc2\x80\xc3\xbf"s) << "every byte survives";
}

TEST(ByteText, PrintableTextEscapesWhatATerminalWouldObey) {
  EXPECT_EQ(PrintableText("a\x1b[2Jb", 64), "a\\x1b[2Jb");
  EXPECT_EQ(PrintableText("say \"hi\"\\", 64, "\\\""), "say \\x22hi\\x22\\x5c");
  // The limit counts the characters kept; the dots come on top.
  EXPECT_EQ(PrintableText("abcdef", 3), "abc...");
}

TEST(ByteText, Sha256OfTheStandardVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes leave no room for the padding bit and the 8-byte length in one 64-byte block, so a
  // second block is hashed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1,000,000 bytes are exactly 15,625 blocks, so the padding fills a block of its own.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace quarvel::platform
