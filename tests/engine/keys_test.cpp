#include "keys.h"

#include <gtest/gtest.h>

#include <string>

namespace ravek {
namespace {

TEST(Keys, MouseButtonsAreExactlyTheFiveButtonCodes) {
  for (int k = 0; k < 0x10000; ++k) {
    bool expected = k == 1 || k == 2 || k == 4 || k == 5 || k == 6;
    EXPECT_EQ(is_mouse(static_cast<uint16_t>(k)), expected) << k;
  }
}

TEST(Keys, NamesOfCodes) {
  struct Case {
    uint16_t code;
    const char* name;
  };
  const Case cases[] = {
      {0x70, "F1"},   {0x87, "F24"},     {0x88, "0x88"}, {0x10, "SHIFT"}, {0xA0, "LSHIFT"},
      {0x41, "A"},    {0x5A, "Z"},       {0x30, "0"},    {0x39, "9"},     {0, "0x00"},
      {0xBA, "0xBA"}, {0x100, "0x100"},  {1, "LMB"},     {3, "0x03"},     {0x27, "RIGHT"},
      {0x61, "0x61"},  // lower-case letter codes are numpad keys, not letters
  };
  for (const Case& c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
}

TEST(Keys, ParseNames) {
  struct Case {
    const char* text;
    uint16_t code;
  };
  const Case cases[] = {
      {"shift", 0x10}, {"lmb", 1},    {"Lmb", 1},      {"LMB", 1},       {"F0", 0},
      {"F25", 0},      {"F1X", 0x70}, {"FOO", 0},      {"0xff", 0},      {"0x1b", 0x1B},
      {"0x", 0},       {"-", 0},      {"a", 0x41},     {"7", 0x37},      {"", 0},
      {"f24", 0x87},   {"F", 0x46},      {"0x00", 0},     {"0xFE", 0xFE},   {"pagedown", 0x22},
      {"SPACEBAR", 0},  // a table name must match whole
      {"F99999999999999999999", 0},  // no overflow on a long number
      {"0x1bz", 0x1B},  // hex digits stop at the first other character
  };
  for (const Case& c : cases) EXPECT_EQ(parse_key(c.text), c.code) << c.text;
}

TEST(Keys, EmbeddedNulIsNotAName) {
  EXPECT_EQ(parse_key(std::string("A\0", 2)), 0);
  EXPECT_EQ(parse_key(std::string("LMB\0", 4)), 0);
}

// parse_key(key_name(k)) == k for every code that has a name of its own.
TEST(Keys, NameRoundTrip) {
  for (int k = 1; k <= 0xFE; ++k) {
    auto code = static_cast<uint16_t>(k);
    EXPECT_EQ(parse_key(key_name(code)), code) << key_name(code);
  }
}

TEST(Keystroke, MouseButtons) {
  using namespace win_flags;
  struct Case {
    uint16_t key;
    uint32_t down, up, data;
  };
  const Case cases[] = {
      {1, kMouseLeftDown, kMouseLeftUp, 0},     {2, kMouseRightDown, kMouseRightUp, 0},
      {4, kMouseMiddleDown, kMouseMiddleUp, 0}, {5, kMouseXDown, kMouseXUp, kXButton1},
      {6, kMouseXDown, kMouseXUp, kXButton2},
  };
  for (const Case& c : cases) {
    KeystrokePlan p = keystroke_plan(c.key, 0x1234);  // a scan code must not matter
    EXPECT_TRUE(p.mouse);
    EXPECT_EQ(p.mouse_down_flags, c.down);
    EXPECT_EQ(p.mouse_up_flags, c.up);
    EXPECT_EQ(p.mouse_data, c.data);
  }
}

TEST(Keystroke, KeyboardByScanCodeWithExtendedPrefix) {
  using namespace win_flags;
  KeystrokePlan plain = keystroke_plan(0x45, 0x12);      // E
  EXPECT_FALSE(plain.mouse);
  EXPECT_EQ(plain.vk, 0);
  EXPECT_EQ(plain.scan, 0x12);
  EXPECT_EQ(plain.key_flags, kKeyScancode);

  KeystrokePlan right = keystroke_plan(0x27, 0xE04D);    // right arrow
  EXPECT_EQ(right.scan, 0x4D);
  EXPECT_EQ(right.key_flags, kKeyScancode | kKeyExtended);

  KeystrokePlan pause = keystroke_plan(0x13, 0xE11D);    // E1 prefix is not "extended"
  EXPECT_EQ(pause.key_flags, kKeyScancode);

  KeystrokePlan unknown = keystroke_plan(0xFF, 0);       // no scan code: virtual-key form
  EXPECT_EQ(unknown.vk, 0xFF);
  EXPECT_EQ(unknown.scan, 0);
  EXPECT_EQ(unknown.key_flags, 0u);
}

TEST(Keys, TagsAreDistinctAndNonzero) {
  EXPECT_NE(tag_spam, 0u);
  EXPECT_NE(tag_lock, 0u);
  EXPECT_NE(tag_ball, 0u);
  EXPECT_NE(tag_spam, tag_lock);
  EXPECT_NE(tag_spam, tag_ball);
  EXPECT_NE(tag_lock, tag_ball);
}

}  // namespace
}  // namespace ravek
