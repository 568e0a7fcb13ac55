#include "service_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "service_build.h"
#include "signing.h"

namespace ravek {
namespace {

using testing::build_key;
using testing::other_key;

// [SECTION] base64url

TEST(B64url, Decode) {
  struct Case {
    const char* text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE", "Ma"},        // no padding: 2 bytes from 3 characters
      {"TQ", "M"},
      {"T", ""},            // 6 leftover bits are dropped
      {"TR", "M"},          // non-zero leftover bits are dropped too
      {"-_-_", "\xfb\xff\xbf"},
      {"AAAA", std::string(3, '\0')},
      {"TQ==", ""},         // padding makes the whole result empty
      {"TW+u", ""},         // the standard alphabet's + and / are not ours
      {"TW/u", ""},
      {"TW u", ""},
      {"TWFu\n", ""},
      {"TWFu.", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(b64url_decode(c.text), c.bytes) << c.text;
}

TEST(B64url, RoundTripEveryLengthAndByte) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(b64url_decode(b64url_encode(bytes)), bytes) << i;
    bytes.push_back(static_cast<char>(i * 37 + 11));
  }
  EXPECT_EQ(b64url_encode("\xfb\xff\xbf"), "-_-_");
}

// [SECTION] field, jstr, jnum

TEST(Field, PositionAfterTheColon) {
  struct Case {
    const char* text;
    const char* name;
    size_t at;
  };
  const Case cases[] = {
      {R"({"a":1})", "a", 5},
      {R"({"a":   1})", "a", 8},      // spaces after the colon are skipped
      {"{\"a\":\t1}", "a", 5},        // only U+0020 is skipped
      {R"({"a" : 1})", "a", kNoField},  // nothing may stand between the quote and the colon
      {R"({"ab":1})", "a", kNoField},
      {R"({"xa":1,"a":2})", "a", 12},
      {R"({"a":)", "a", 5},           // at the very end
      {R"({"a":   )", "a", 8},
      {"", "a", kNoField},
      {R"({"":1})", "", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(field(c.text, c.name), c.at) << c.text;
}

TEST(Jstr, StringsAndEscapes) {
  struct Case {
    const char* text;
    std::string value;
  };
  const Case cases[] = {
      {R"({"s":"plain"})", "plain"},
      {R"({"s":""})", ""},
      {R"({"s": "spaced"})", "spaced"},
      {R"({"s":1})", ""},                      // not a string
      {R"({"t":"x"})", ""},                    // absent
      {R"({"s":"Caf\u00e9s"})", "Caf\xc3\xa9s"},  // é between two letters: its two bytes
      {R"({"s":"a\u00E9b"})", "a\xc3\xa9" "b"},   // upper-case hex digits
      {R"({"s":"\u0041"})", "A"},
      {R"({"s":"\u20ac"})", "\xe2\x82\xac"},
      {R"({"s":"x\u0000y"})", std::string("x\0y", 3)},
      {R"({"s":"\uD83D\uDE00"})", "\xf0\x9f\x98\x80"},  // a surrogate pair is one character
      {R"({"s":"\uD83Dx"})", "\xef\xbf\xbdx"},          // a lone half cannot be UTF-8
      {R"({"s":"\uDE00"})", "\xef\xbf\xbd"},
      {R"({"s":"\uD83D\u0041"})", "\xef\xbf\xbd" "A"},
      {R"({"s":"\u12"})", "u12"},              // too few hex digits: the escaped character
      {R"({"s":"\u12x4"})", "u12x4"},
      {R"({"s":"a\rb"})", "ab"},               // escaped carriage return disappears
      {R"({"s":"a\bb\fc"})", "abc"},
      {R"({"s":"a\nb\tc"})", "a\nb\tc"},
      {R"({"s":"q\"q\\q\/q"})", "q\"q\\q/q"},
      {R"({"s":"\q"})", "q"},
      {R"({"s":"open)", "open"},               // unterminated: to the end of the text
      {R"({"s":"end\)", "end\\"},              // a backslash at the very end stays
      {R"({"s":"a"b"})", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(jstr(c.text, "s"), c.value) << c.text;
}

TEST(Jnum, NumbersAsStrtodReadsThem) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {R"({"n":1})", 1.0},
      {R"({"n": -2.5})", -2.5},
      {R"({"n":1e3,)", 1000.0},
      {R"({"n":0x10})", 16.0},
      {"{\"n\":\n7}", 7.0},          // strtod skips the other blanks itself
      {R"({"n":true})", std::nullopt},  // a JSON literal is not a number
      {R"({"n":"1"})", std::nullopt},
      {R"({"n":})", std::nullopt},
      {R"({"m":1})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(jnum(c.text, "n"), c.value) << c.text;
}

// [SECTION] signature and document

TEST(Verified, OnlyAnIntactDocumentSignedWithTheKey) {
  const std::string payload = R"({"v":1})";
  const std::string good = build_key().document(payload);
  const std::string sig = b64url_encode(build_key().signature(payload));
  struct Case {
    std::string doc;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {good, true, "intact"},
      {b64url_encode(R"({"v":2})") + "." + sig, false, "payload changed"},
      {other_key().document(payload), false, "another key"},
      {b64url_encode(payload) + sig, false, "no dot"},
      {b64url_encode(payload) + "." + b64url_encode(build_key().signature(payload).substr(1)),
       false, "63-byte signature"},
      {good + "A", false, "signature part decodes to more than 64 bytes"},
      {good + "=", false, "padding"},
      {good + ".", false, "a second dot"},
      {good + "\n", false, "trailing line feed"},
      {"." + b64url_encode(build_key().signature("")), false, "empty payload, validly signed"},
      {"", false, "empty document"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(verified(c.doc, build_key().pub), c.ok ? payload : "") << c.why;
}

TEST(Verified, BuiltInKeyIsThisBuildsTestKey) {
  ASSERT_TRUE(service_public_key().has_value());
  EXPECT_EQ(*service_public_key(), build_key().pub);
  EXPECT_EQ(verified(build_key().document("{}")), "{}");
  EXPECT_EQ(verified(other_key().document("{}")), "");
}

TEST(KeyHex, SixtyFourHexDigitsOnly) {
  PublicKey aa;
  aa.fill(0xAA);
  EXPECT_EQ(parse_key_hex(std::string(64, 'a')), aa);
  EXPECT_EQ(parse_key_hex(std::string(64, 'A')), aa);
  EXPECT_FALSE(parse_key_hex(std::string(63, 'a')).has_value());
  EXPECT_FALSE(parse_key_hex(std::string(66, 'a')).has_value());
  EXPECT_FALSE(parse_key_hex(std::string(63, 'a') + "g").has_value());
}

// [SECTION] payload members

Config full_config() {
  Config c;
  c.latest = "0.3.0";
  c.url = "https://example.invalid/ravek-setup.exe";
  c.notice = "Caf\xc3\xa9 open";
  c.macro_off = true;
  c.macro_reason = "maintenance";
  c.macro_off_at = 1700000000;
  c.update_required = true;
  c.sha256 = std::string(64, 'a');
  return c;
}

TEST(ParsePayload, Members) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  Config full = full_config();
  Config off_false = full;
  off_false.macro_off = false;
  Config nested = Config{};
  nested.latest = "9.9.9";
  auto at = [](int64_t when) {
    Config c;
    c.macro_off_at = when;
    return c;
  };
  auto off = [](bool on) {
    Config c;
    c.macro_off = on;
    return c;
  };
  struct Case {
    std::string payload;
    std::optional<Config> result;
    const char* why;
  };
  const Case cases[] = {
      {R"({"v":1,"latest":"0.3.0","url":"https://example.invalid/ravek-setup.exe",)"
       R"("notice":"Caf\u00e9\r open","macro_off":1,"macro_reason":"maintenance",)"
       R"("macro_off_at":1700000000.9,"update_required":2,"sha256":")" + std::string(64, 'a') +
           R"("})",
       full, "every member"},
      {R"({"v":1})", Config{}, "only v: every field at its default"},
      {R"({"v":1.0})", Config{}, "v as 1.0"},
      {R"({"latest":"1.0.0"})", std::nullopt, "v missing"},
      {R"({"v":2,"latest":"0.3.0","macro_off":1})", std::nullopt, "v 2 rejects all"},
      {R"({"v":"1"})", std::nullopt, "v as a string"},
      {R"({"v":true})", std::nullopt, "v as a literal"},
      {R"({"v":1,"macro_off":true})", off(false), "JSON true is not a number"},
      {R"({"v":1,"macro_off":1})", off(true), "1 is true"},
      {R"({"v":1,"macro_off":0})", off(false), "0 is false"},
      {R"({"v":1,"macro_off":-0.5})", off(true), "any other number is true"},
      {R"({"v":1,"macro_off_at":-5.7})", at(-5), "truncated toward zero"},
      {R"({"v":1,"macro_off_at":1e300})", at(kMax), "too large: clamped"},
      {R"({"v":1,"macro_off_at":-1e300})", at(kMin), "too small: clamped"},
      {R"({"v":1,"macro_off_at":nan})", at(0), "not a number: 0"},
      {R"({"v":1,"meta":{"latest":"9.9.9"},"latest":"0.3.0"})", nested,
       "the first occurrence wins, whatever its nesting"},
      {R"({"v":1,"latest":"9.9.9","latest":"0.3.0"})", nested, "duplicate: the first wins"},
  };
  for (const Case& c : cases) {
    Config out = full;
    out.notice = "before";
    Config before = out;
    bool ok = parse_payload(c.payload, out);
    EXPECT_EQ(ok, c.result.has_value()) << c.why;
    EXPECT_EQ(out, c.result ? *c.result : before) << c.why;  // untouched on false
  }
}

TEST(ParseConfig, SignedDocumentIntoLiveConfig) {
  Config live = full_config();
  const Config before = live;
  const std::string v2 = R"({"v":2,"notice":"x"})";
  EXPECT_FALSE(parse_config(build_key().document(v2), live));
  EXPECT_FALSE(parse_config(other_key().document(R"({"v":1})"), live));
  EXPECT_FALSE(parse_config("not a document", live));
  EXPECT_EQ(live, before);

  ASSERT_TRUE(parse_config(build_key().document(R"({"v":1,"notice":"hi"})"), live));
  Config expected;
  expected.notice = "hi";
  EXPECT_EQ(live, expected);

  Config other;
  EXPECT_TRUE(parse_config(other_key().document(R"({"v":1})"), other, other_key().pub));
}

// Documents in signing order: a lower number than the highest accepted is refused and
// changes nothing; the same number again is accepted (the same document every poll); a
// document without a number reads as 0.
TEST(AcceptConfig, NeverOlderThanTheHighestAccepted) {
  auto doc = [](const std::string& members) { return build_key().document(R"({"v":1)" + members + "}"); };
  struct Step {
    const char* what;
    std::string document;
    bool accepted;
    int64_t highest_after;
  };
  const Step steps[] = {
      {"unnumbered at the start", doc(R"(,"notice":"old")"), true, 0},
      {"numbered", doc(R"(,"seq":1700000000,"macro_off":1)"), true, 1700000000},
      {"the same again", doc(R"(,"seq":1700000000,"macro_off":1)"), true, 1700000000},
      {"older", doc(R"(,"seq":1699999999,"macro_off":0)"), false, 1700000000},
      {"unnumbered after a numbered one", doc(R"(,"notice":"old")"), false, 1700000000},
      {"negative", doc(R"(,"seq":-1)"), false, 1700000000},
      {"newer but signed with another key", other_key().document(R"({"v":1,"seq":1800000000})"), false,
       1700000000},
      {"newer", doc(R"(,"seq":1700000001,"notice":"new")"), true, 1700000001},
  };
  Config live;
  int64_t highest = 0;
  for (const Step& s : steps) {
    const Config before = live;
    EXPECT_EQ(accept_config(s.document, live, highest), s.accepted) << s.what;
    EXPECT_EQ(highest, s.highest_after) << s.what;
    if (!s.accepted) {
      EXPECT_EQ(live, before) << s.what;
    }
  }
  EXPECT_EQ(live.notice, "new");
  EXPECT_EQ(live.seq, 1700000001);
  EXPECT_FALSE(live.macro_off);
}

TEST(AcceptConfig, StoredNumber) {
  EXPECT_EQ(read_seq(format_seq(1700000123)), 1700000123);
  for (const char* bad : {"", "x", "-5", "12a", "99999999999999999999999"}) EXPECT_EQ(read_seq(bad), 0) << bad;
}

}  // namespace
}  // namespace ravek
