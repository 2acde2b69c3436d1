// The scene reader's own JSON path against what the files and the messages
// have always been: each broken text refused whole with the exact message it
// always got, and values (repeated names, numbers, text handed to custom
// fields and asset loaders) read as before.
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/core/Log.h"
#include "platform/scene/JsonTree.h"
#include "platform/scene/SceneLoader.h"

using namespace eng;
using namespace scenetest;

namespace {

// One text and the complete error it must produce. Several errors are joined by line breaks with
// none at the end, since the comparison is for equality.
struct Refused {
  const char* name;
  std::string text;
  std::string message;  // the whole error text
};

// The table is a function-local static, built on the first call, and the returned reference stays
// valid afterwards.
const std::vector<Refused>& RefusedCases() {
  // Broken JSON gives one message, because parsing stops there, while errors in the content are
  // collected and sorted by key name: f comes before i although the text has them the other way
  // round. A list reports only its first bad item, so both entries of ints in the integer range
  // case are too large or too small, but only item 0 is named. The values 2147483648 and
  // -2147483649 lie one step outside the range of a 32-bit int.
  static const std::vector<Refused> cases = {
      {"empty file", "", "parse.json: malformed JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {"trailing comma", "{\"objects\": [{\"name\": \"A\",}]}", "parse.json: malformed JSON: parse error at line 1, column 27: syntax error while parsing object key - unexpected '}'; expected string literal"},
      {"text after the object", "{\"objects\": []} x", "parse.json: malformed JSON: parse error at line 1, column 17: syntax error while parsing value - invalid literal; last read: '\"objects\": []} x'; expected end of input"},
      {"root not an object", "[1, 2]", "parse.json: a scene file holds one JSON object, got array"},
      {"lone low surrogate", "{\"objects\": [{\"name\": \"\\udc00\"}]}", "parse.json: malformed JSON: parse error at line 1, column 29: syntax error while parsing value - invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"\\udc00'"},
      {"raw invalid UTF-8", "{\"objects\": [{\"name\": \"\xff\"}]}", "parse.json: malformed JSON: parse error at line 1, column 24: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\\xFF'"},
      {"number beyond double", "{\"objects\": [{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}", "parse.json: malformed JSON: number overflow parsing '1e400'"},
      {"unknown keys, in name order", "{\"zeta\": 1, \"alpha\": 2, \"objects\": []}", "parse.json: unknown key \"alpha\"\nparse.json: unknown key \"zeta\""},
      {"repeated name: the last counts", "{\"objects\": [{\"name\": \"A\", \"name\": \"B\", \"colour\": 1}]}", "parse.json: B: unknown key \"colour\""},
      {"field type errors", R"({"objects": [{"name": "A", "components": [{"class": "SceneTestAll", "fields":
         {"b": "yes", "i": 2.5, "f": null, "ints": [1, -0.0], "v3": [1, 2], "s": 4, "c4": [1, 2, "x"],
          "strs": {"a": 1}, "target": 7, "i2": 1}}]}]})",
       "parse.json: A: SceneTestAll: field b: expected true or false, got string\nparse.json: A: SceneTestAll: field c4: expected [r, g, b] or [r, g, b, a], item 2 is string\nparse.json: A: SceneTestAll: field f: expected a number, got null\nparse.json: A: SceneTestAll: field i: expected an integer, got 2.5\nparse.json: A: SceneTestAll: field i2: unknown field\nparse.json: A: SceneTestAll: field ints: item 1: expected an integer, got -0.0\nparse.json: A: SceneTestAll: field s: expected a string, got number\nparse.json: A: SceneTestAll: field strs: expected a list, got object\nparse.json: A: SceneTestAll: field target: expected a reference \"@...\" or null, got number\nparse.json: A: SceneTestAll: field v3: expected [x, y, z], got array"},
      {"integer range", R"({"objects": [{"name": "A", "components": [{"class": "SceneTestAll", "fields":
         {"i": 2147483648, "ints": [-2147483649, 18446744073709551615]}}]}]})",
       "parse.json: A: SceneTestAll: field i: integer out of range\nparse.json: A: SceneTestAll: field ints: item 0: integer out of range"},
      {"bad reference and asset", R"({"objects": [{"name": "A", "components": [{"class": "SceneTestAll", "fields":
         {"target": "@#nope", "asset": "bad", "custom": [1, {"k": "\u00e9"}]}}]}]})",
       "parse.json: A: SceneTestAll: field asset: SceneTestAsset \"bad\": no such asset\nparse.json: A: SceneTestAll: field custom: expected an object\nparse.json: A: SceneTestAll: field target: \"@#nope\": no object with id \"nope\" in this file"},
  };
  return cases;
}

// There is no fixture and no assets folder here, since each text is passed in memory and includes
// nothing.
TEST(SceneParsePathTest, BrokenTextsAreRefusedWholeWithTheirMessages) {
  Log::Clear();
  for (const Refused& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    // A new engine for each case keeps the object count below from depending on the case before.
    Engine engine;
    SceneLoadResult r = LoadSceneText(engine, c.text, "parse.json", "");
    EXPECT_FALSE(r.ok);
    // The whole text is compared, not a part of it, so any change to the wording, the order or the
    // column numbers of a message has to be made in the table as well.
    EXPECT_EQ(r.error, c.message);
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(engine.objectCount(), 0u);
  }
}

}  // namespace

namespace {

// What a loaded scene holds: a repeated name takes its last value, numbers
// keep their kind and range, and custom fields and asset loaders are handed
// the value's text exactly as the JSON library writes it.
TEST(SceneParsePathTest, ValuesAndHandedOnTextReadAsBefore) {
  // Values are picked at the edges: the smallest and largest int, the largest unsigned 64-bit
  // number, and an integer too large for 64 bits. Repeated names appear at three depths, in the
  // object, among the fields and inside the custom value.
  const std::string text = R"({"objects": [{"name": "First", "name": "Holder", "position": [1, 2, 3],
    "components": [{"class": "SceneTestAll", "fields": {
      "i": 7, "i": -2147483648, "f": 0.1, "ints": [0, 2147483647, -0],
      "s": "caf\u00e9 \"q\" \\ \t", "floats": [1e-7, 3.5, 12345678912345],
      "custom": {"z": [1, 2.5, "\u00e9", null, true, 1e-7], "a": {"k": -3, "k": 4}},
      "asset": {"b": [1.0, 100000000000000000000]}, "assets": ["x", null, 18446744073709551615]}}]}]})";
  Engine engine;
  SceneLoadResult r = LoadSceneText(engine, text, "values.json", "");
  ASSERT_TRUE(r.ok) << r.error;
  // The size is asserted because the next lines read roots[0].
  ASSERT_EQ(r.roots.size(), 1u);
  EXPECT_EQ(r.roots[0]->name(), "Holder");
  SceneTestAll* all = r.roots[0]->GetComponent<SceneTestAll>().get();
  ASSERT_NE(all, nullptr);
  // The second i wins over the 7 before it, and the smallest int is still in range.
  EXPECT_EQ(all->i, -2147483648);
  EXPECT_FLOAT_EQ(all->f, 0.1f);
  // -0 is written as an integer and reads as 0, whereas -0.0 counts as a fraction and is refused
  // for an int field in the table above.
  EXPECT_EQ(all->ints, (std::vector<int>{0, 2147483647, 0}));
  EXPECT_EQ(all->s, "caf\xc3\xa9 \"q\" \\ \t");
  ASSERT_EQ(all->floats.size(), 3u);
  EXPECT_FLOAT_EQ(all->floats[0], 1e-7f);
  // A float cannot hold 12345678912345 exactly, so the value is rounded to a nearby float and not
  // refused; only numbers beyond the float range are.
  EXPECT_FLOAT_EQ(all->floats[2], 12345678912345.0f);
  // The text is written anew from the parsed value and not cut from the file: names are sorted, so
  // a comes before z, the repeated k keeps only 4, the spaces are gone, and 1e-7 becomes 1e-07.
  EXPECT_EQ(all->custom, "{\"a\":{\"k\":4},\"z\":[1,2.5,\"\xC3\xA9\",null,true,1e-07]}");
  ASSERT_NE(all->asset, nullptr);
  // 1.0 keeps its fraction and so stays a floating-point number, while 100000000000000000000 does
  // not fit into 64 bits, is held as a double and comes out as 1e+20.
  EXPECT_EQ(all->asset->json, "{\"b\":[1.0,1e+20]}");
  ASSERT_EQ(all->assets.size(), 3u);
  EXPECT_EQ(all->assets[0]->json, "\"x\"");
  EXPECT_EQ(all->assets[1], nullptr);
  // This is the largest unsigned 64-bit integer; passing through a double would have lost its last
  // digits.
  EXPECT_EQ(all->assets[2]->json, "18446744073709551615");
}

}  // namespace
