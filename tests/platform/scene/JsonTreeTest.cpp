// The flat tree's fast reader against the JSON library: whatever the fast
// reader takes must read exactly as the library reads it (kinds of number,
// bits of every double, strings, member order, repeated names), and every
// file the game ships must be taken by it, or loads fall back to the slow way.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Assets.h"
#include "platform/scene/JsonTree.h"

using namespace eng;

namespace {

// Empty when `v` holds what `want` holds, else where they part.
std::string Differs(const JsonValue& v, const nlohmann::json& want, const std::string& at) {
  auto fail = [&](const std::string& what) { return at + ": " + what + " (library: " + want.dump() + ")"; };
  // The library's kind picks the branch, so a value equal in size but of another kind still
  // differs: 1 read as a double fails where the library holds an unsigned integer.
  switch (want.type()) {
    case nlohmann::json::value_t::null: return v.is_null() ? "" : fail("not null");
    case nlohmann::json::value_t::boolean:
      return v.is_boolean() && v.get_bool() == want.get<bool>() ? "" : fail("boolean");
    case nlohmann::json::value_t::number_unsigned:
      return v.is_number_unsigned() && v.get_uint() == want.get<std::uint64_t>() ? "" : fail("unsigned");
    // The library's parser uses this kind for whole numbers written with a minus sign, -0 among
    // them, so reading -0 as unsigned zero counts as a difference.
    case nlohmann::json::value_t::number_integer:
      return v.type() == JsonType::Int && v.get_int() == want.get<std::int64_t>() ? "" : fail("integer");
    // Comparing bytes instead of using == keeps 0.0 and -0.0 apart, which == would call equal.
    case nlohmann::json::value_t::number_float: {
      const double a = v.get_double(), b = want.get<double>();
      return v.is_number_float() && std::memcmp(&a, &b, sizeof a) == 0 ? "" : fail("double");
    }
    case nlohmann::json::value_t::string:
      return v.is_string() && v.get_string() == want.get_ref<const std::string&>() ? "" : fail("string");
    case nlohmann::json::value_t::array: {
      // Sizes are compared first, so the loop below can index both sides with the same i.
      if (!v.is_array() || v.size() != want.size()) return fail("array");
      for (std::size_t i = 0; i < want.size(); ++i)
        if (std::string d = Differs(v[i], want[i], at + "[" + std::to_string(i) + "]"); !d.empty()) return d;
      return "";
    }
    // nlohmann::json keeps object members sorted by name, and the last of a repeated name wins.
    // {"k": 1, "k": 2, "a": ..., "k": 3} must therefore show two members, a and then k with the
    // value 3. Members of v are taken by position, which checks their order as well as their
    // values.
    case nlohmann::json::value_t::object: {
      if (!v.is_object() || v.size() != want.size()) return fail("object");
      std::size_t i = 0;
      for (auto it = want.begin(); it != want.end(); ++it, ++i) {
        if (v[i].key() != it.key()) return fail("member " + std::to_string(i) + " named " + std::string(v[i].key()));
        if (std::string d = Differs(v[i], it.value(), at + "." + it.key()); !d.empty()) return d;
      }
      return "";
    }
    default: return fail("kind");
  }
}

TEST(JsonTree, WhatTheFastReaderTakesReadsAsTheLibraryReadsIt) {
  const struct {
    const char* text;
    bool fast;  // taken by the fast reader (else read by the library alone)
  } cases[] = {
      {R"({"b": 2, "a": [1, -1, 0, -0, 1.5, -0.0, 1e-7, 2E+3, 0.1, 123456789.123456789e-5]})", true},
      {R"({"k": 1, "k": 2, "a": {"z": null, "y": true, "x": false}, "k": 3})", true},
      {R"([18446744073709551615, -9223372036854775808, 9223372036854775807])", true},
      {"\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", true},
      {" \t\r\n{ \"a\" : [ ] , \"b\" : { } }\n ", true},
      {"{\n                 \"a\":\t \t[ 1 ,\r\n         2 ],          \"b\" :  \n\n   3}            ", true},
      {"[[[[[]]]]]", true},
      {R"([18446744073709551616, -9223372036854775809, 1e-400])", false},
      {R"(["\u00e9\ud83d\ude00"])", false},
      {"\xef\xbb\xbf{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const nlohmann::json want = nlohmann::json::parse(c.text);
    JsonTree strict;
    // This checks both directions: a row marked false that the fast reader takes fails just as a
    // declined true row does.
    EXPECT_EQ(strict.ParseStrict(c.text, 64), c.fast);
    if (c.fast) {
      EXPECT_EQ(Differs(strict.root(), want, "$"), "");
    }
    // The full parse has to read every row, including those the fast reader declined, and give the
    // same values either way.
    JsonTree full;
    std::string error;
    ASSERT_TRUE(full.Parse(c.text, error)) << error;
    EXPECT_EQ(Differs(full.root(), want, "$"), "");
    // Equal dumps also pin down how numbers and strings are written back, which the walk over
    // values does not see.
    EXPECT_EQ(full.root().dump(), want.dump());
  }
}

// Faults and what only the library words are declined, never half read.
TEST(JsonTree, TheFastReaderDeclinesFaultsAndDepth) {
  // The byte strings are broken UTF-8, each in its own way: a lone 0xff, an overlong slash, an
  // encoded surrogate, a code point above U+10FFFF and a sequence missing its last byte. The row
  // with 1e400 is well formed but too large for a double.
  const char* declined[] = {
      "", "{", "{\"a\" 1}", "{\"a\": 1,}", "[1,]", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "{} {}",
      "[tru]", "[nul]", "\"a\x01\"", "\"\\x\"", "\"\xff\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"",
      "\"\xe2\x82\"", "[1e400]", "{1: 2}", "[\"a\"", "NaN", "[Infinity]",
  };
  for (const char* text : declined) {
    SCOPED_TRACE(text);
    JsonTree t;
    EXPECT_FALSE(t.ParseStrict(text, 64));
    // After a refusal the tree must have no root, so a caller cannot pick up the part read before
    // the fault.
    EXPECT_FALSE(t.root().valid());
  }
  JsonTree t;
  // The limit counts open brackets of both kinds: three levels pass at a limit of 3, a fourth is
  // refused, and an empty innermost object still counts as a level.
  EXPECT_TRUE(t.ParseStrict("[[[1]]]", 3));
  EXPECT_FALSE(t.ParseStrict("[[[[1]]]]", 3));
  EXPECT_FALSE(t.ParseStrict("{\"a\": {\"b\": {\"c\": {}}}}", 3));
}

// Asset caches share what keys equal: member order aside, nothing may merge.
TEST(JsonTree, KeysAreEqualExactlyForEqualValues) {
  // Several pairs hold the same characters split differently, such as "a": "bc" against "ab": "c",
  // so a key that merely joined names and values would merge them. 0.1 and 0.10000000000000002 are
  // neighbouring doubles, so a key made from rounded digits would merge those too.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {R"({"a": 1, "b": [2, "x"]})", R"({"b": [2, "x"], "a": 1})", true},
      {R"({"a": 1, "a": 2})", R"({"a": 2})", true},
      {R"({"a": "bc"})", R"({"ab": "c"})", false},
      {R"(["ab"])", R"(["a", "b"])", false},
      {R"([[1], 2])", R"([[1, 2]])", false},
      {"1", "1.0", false},
      {"0.0", "-0.0", false},
      {"0.1", "0.10000000000000002", false},
      {"null", "false", false},
      {"{}", "[]", false},
      {R"("")", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    JsonTree a, b;
    std::string error, ka, kb;
    // Both texts must parse before their keys mean anything; two failed parses could otherwise
    // look like equal values.
    ASSERT_TRUE(a.Parse(c.a, error) && b.Parse(c.b, error)) << error;
    a.root().AppendKey(ka);
    b.root().AppendKey(kb);
    EXPECT_EQ(ka == kb, c.same);
  }
}

TEST(JsonTree, EveryShippedFileIsTakenByTheFastReader) {
  const std::filesystem::path root = AssetsDir();
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    // Binary mode hands the reader the bytes on disk, with no line ending translated.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    JsonTree tree;
    ASSERT_TRUE(tree.ParseStrict(text, 1000));
    EXPECT_EQ(Differs(tree.root(), nlohmann::json::parse(text), "$"), "");
    ++files;
  }
  // Without a lower bound, a wrong or nearly empty assets folder would pass with nothing checked.
  EXPECT_GT(files, 10);
}

}  // namespace
