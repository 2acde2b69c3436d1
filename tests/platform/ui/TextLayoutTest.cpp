// Line breaking of labels, checked headless: the same measuring the drawing
// uses decides where lines end, so widths here come from MeasureText rather
// than from numbers that would tie the test to one font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Text.h"

namespace eng {
namespace {

constexpr float kPx = 20;

float W(const std::string& s) { return Draw2D::MeasureText(s, kPx).x; }

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

struct Case {
  const char* name;
  std::string text;
  std::string widthOf;  // the line width is this text's width (plus a hair); "" = no limit
  std::vector<std::string> want;
};

TEST(TextLayout, BreaksLinesToTheWidth) {
  Log::SetEcho(false);
  ASSERT_GT(W("aaaa"), 0) << "the interface font did not load";
  const std::string e = "\xC3\xA9";           // é, two bytes
  const std::string euro = "\xE2\x82\xAC";    // €, three bytes
  const std::vector<Case> cases = {
      {"short text stays on one line", "Start", "Start Start", {"Start"}},
      {"empty text has no lines", "", "aaaa", {}},
      {"wraps at spaces", "aaa bbb ccc", "aaa bbb", {"aaa bbb", "ccc"}},
      {"one word per line when only one fits", "aaa bbb ccc", "bbb", {"aaa", "bbb", "ccc"}},
      {"spaces at a break vanish", "aaa    bbb", "bbb", {"aaa", "bbb"}},
      {"spaces inside a line are kept", "a  b", "", {"a  b"}},
      {"long word breaks by characters", "aaaaaaaaaa", "aaaa", {"aaaa", "aaaa", "aa"}},
      {"long word after a short one", "hi aaaaaaaaaa", "aaaa", {"hi", "aaaa", "aaaa", "aa"}},
      {"rest of a long word shares a line", "aaaaaaaaaa b", "aaaa", {"aaaa", "aaaa", "aa b"}},
      {"explicit newlines always break", "top\nbottom", "", {"top", "bottom"}},
      {"blank line kept", "a\n\nb", "", {"a", "", "b"}},
      {"trailing newline gives an empty last line", "a\n", "", {"a", ""}},
      {"carriage returns ignored", "a\r\nb", "", {"a", "b"}},
      {"newline and wrapping together", "aaa bbb\nccc", "bbb", {"aaa", "bbb", "ccc"}},
      {"two-byte characters", e + e + e + e + e + e, e + e + e, {e + e + e, e + e + e}},
      {"three-byte characters", euro + euro + euro + " " + euro, euro + euro + euro, {euro + euro + euro, euro}},
  };
  for (const Case& c : cases) {
    const float width = c.widthOf.empty() ? 0.0f : W(c.widthOf) + 0.25f;
    EXPECT_EQ(BreakTextLines(c.text, kPx, width), c.want) << c.name;
  }
}

TEST(TextLayout, EveryLineFitsAndNoCharacterIsSplit) {
  // Mixed widths and byte lengths, including a glyph the font lacks (it
  // measures as the replacement character).
  const std::string text =
      "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC "
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80 Mission text that goes on for a while";
  for (float width : {15.0f, 40.0f, 90.0f, 200.0f}) {
    const auto lines = BreakTextLines(text, kPx, width);
    ASSERT_FALSE(lines.empty());
    std::string joined, compact;
    for (const auto& l : lines) {
      EXPECT_TRUE(ValidUtf8(l)) << "width " << width << ": " << l;
      // A single character may be wider than a very narrow line; anything
      // more must fit.
      size_t chars = 0;
      for (char ch : l) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      if (chars > 1) {
        EXPECT_LE(W(l), width) << l;
      }
      joined += l;
    }
    for (char ch : text)
      if (ch != ' ') compact += ch;
    std::string joinedCompact;
    for (char ch : joined)
      if (ch != ' ') joinedCompact += ch;
    EXPECT_EQ(joinedCompact, compact) << "width " << width;
  }
}

TEST(TextLayout, NoLimitOnlyBreaksAtNewlines) {
  const std::string longLine(300, 'x');
  EXPECT_EQ(BreakTextLines(longLine, kPx, 0), std::vector<std::string>{longLine});
  EXPECT_EQ(BreakTextLines("a b\nc", kPx, -5), (std::vector<std::string>{"a b", "c"}));
}

}  // namespace
}  // namespace eng
