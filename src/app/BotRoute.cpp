// Route files are read whole before the run starts, so a typo stops the bot
// with the line number instead of derailing it halfway through a mission.
#include "app/BotRoute.h"

#include <sstream>

#include "platform/core/Assets.h"

namespace game {

namespace {

// Accepts a word only if stof consumes all of it: "12.5" passes, while "12m" stops after two
// characters and is refused. In that refused case `out` already holds 12, so callers must go by
// the return value. A word that doesn't start as a number, or is out of range, makes stof throw,
// which becomes false and leaves `out` alone.
bool ToFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Turns each line that has words into one BotStep, in file order, and stops at the first bad line.
// The result is all or nothing: `steps` is emptied at the start and again on failure, so a caller
// never sees half a route.
bool BotRoute::Parse(const std::string& text, const std::string& name, std::string& error) {
  steps.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' cuts the line wherever it stands, even inside a word, so an object path can't contain
    // one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment lines make no step but have already been counted, so error messages match
    // the text as an editor numbers it.
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = name + ":" + std::to_string(lineNo) + ": " + why;
      steps.clear();
      return false;
    };
    BotStep st;
    st.line = lineNo;
    // A reference into `w`, which holds because later code only shortens `w` from the back and
    // never below one word.
    const std::string& verb = w[0];
    // A missing word gives the fallback and counts as success; only a word that is present and
    // malformed fails. "goto 4 7" has three words, so index 3 yields the default radius 1.
    auto optionalNumber = [&](size_t index, float fallback, float& out) {
      out = fallback;
      return w.size() <= index || ToFloat(w[index], out);
    };
    if (verb == "click") {
      if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "ifshown"))
        return fail("click takes an object PATH and optionally \"ifshown\"");
      st.kind = BotStep::Kind::Click;
      st.path = w[1];
      st.optional = w.size() == 3;
    } else if (verb == "goto") {
      // The "until" pair is taken off first so the word counts below see a plain goto. "goto 4 7 2
      // until Door" shrinks from six words to four; "goto until Door" shrinks to one and is
      // refused.
      if (w.size() >= 3 && w[w.size() - 2] == "until") {
        st.until = w.back();
        w.resize(w.size() - 2);
      }
      float a = 0, b = 0;
      // Two leading numbers select the point form; anything else is read as a path, so "goto Gate
      // 2" means the object Gate with radius 2.
      if (w.size() >= 3 && ToFloat(w[1], a) && ToFloat(w[2], b)) {
        if (w.size() > 4) return fail("goto X Z [RADIUS]: too many words");
        st.kind = BotStep::Kind::GotoPoint;
        st.x = a;
        st.z = b;
        if (!optionalNumber(3, 1.0f, st.value)) return fail("goto: RADIUS must be a number");
      } else {
        if (w.size() < 2 || w.size() > 3) return fail("goto takes X Z [RADIUS] or PATH [RADIUS]");
        st.kind = BotStep::Kind::GotoObject;
        st.path = w[1];
        if (!optionalNumber(2, 0.8f, st.value)) return fail("goto: RADIUS must be a number");
      }
    } else if (verb == "aim") {
      if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("aim takes on or off");
      st.kind = BotStep::Kind::Aim;
      st.value = w[1] == "on" ? 1.0f : 0.0f;
    } else if (verb == "kill" || verb == "touch") {
      // At least three words are needed, so in "kill missile" the word stays the group path. Once
      // it is popped, "kill Guards 25 missile" parses like "kill Guards 25".
      if (verb == "kill" && w.size() >= 3 && w.back() == "missile") {
        st.missile = true;
        w.pop_back();
      }
      if (w.size() < 2 || w.size() > 3) return fail(verb + " takes a GROUP path and optionally a number");
      st.kind = verb == "kill" ? BotStep::Kind::Kill : BotStep::Kind::Touch;
      st.path = w[1];
      if (!optionalNumber(2, verb == "kill" ? 18.0f : 0.6f, st.value)) return fail(verb + ": the number is not one");
    } else if (verb == "look") {
      if (w.size() != 2 || !ToFloat(w[1], st.value)) return fail("look takes a heading in degrees");
      st.kind = BotStep::Kind::Look;
    } else if (verb == "wait") {
      if (w.size() != 2 || !ToFloat(w[1], st.value) || st.value < 0) return fail("wait takes seconds (0 or more)");
      st.kind = BotStep::Kind::Wait;
    } else if (verb == "drive") {
      float a = 0, b = 0;
      if (w.size() >= 3 && ToFloat(w[1], a) && ToFloat(w[2], b)) {
        if (w.size() > 4) return fail("drive X Z [RADIUS]: too many words");
        st.kind = BotStep::Kind::DrivePoint;
        st.x = a;
        st.z = b;
        if (!optionalNumber(3, 3.0f, st.value)) return fail("drive: RADIUS must be a number");
      } else {
        if (w.size() < 2 || w.size() > 3) return fail("drive takes X Z [RADIUS] or PATH [RADIUS]");
        st.kind = BotStep::Kind::DriveObject;
        st.path = w[1];
        if (!optionalNumber(2, 1.0f, st.value)) return fail("drive: RADIUS must be a number");
      }
    } else if (verb == "board") {
      if (w.size() < 2 || w.size() > 3) return fail("board takes a boarding point PATH [RADIUS]");
      st.kind = BotStep::Kind::Board;
      st.path = w[1];
      if (!optionalNumber(2, 0.5f, st.value)) return fail("board: RADIUS must be a number");
    } else if (verb == "leave" || verb == "land") {
      if (w.size() != 1) return fail(verb + " takes nothing");
      st.kind = verb == "leave" ? BotStep::Kind::Leave : BotStep::Kind::Land;
    } else if (verb == "fire") {
      if (w.size() > 2 || (w.size() == 2 && w[1] != "gun" && w[1] != "rocket"))
        return fail("fire takes nothing, gun or rocket");
      st.kind = BotStep::Kind::Fire;
      st.value = w.size() == 2 && w[1] == "rocket" ? 1.0f : 0.0f;
    } else if (verb == "throttle") {
      if (w.size() != 2 || !ToFloat(w[1], st.value) || st.value < 0 || st.value > 1)
        return fail("throttle takes a lever position from 0 to 1");
      st.kind = BotStep::Kind::Throttle;
    } else if (verb == "fly") {
      float a = 0, b = 0, c = 0;
      if (w.size() >= 4 && ToFloat(w[1], a) && ToFloat(w[2], b) && ToFloat(w[3], c)) {
        if (w.size() > 5) return fail("fly X Y Z [RADIUS]: too many words");
        st.kind = BotStep::Kind::FlyPoint;
        st.x = a;
        st.y = b;
        st.z = c;
        if (!optionalNumber(4, 12.0f, st.value)) return fail("fly: RADIUS must be a number");
      } else {
        // A numeric first word is refused here, so "fly 10 20" with its third coordinate forgotten
        // is an error, not an object named "10" at height 20.
        if (w.size() < 2 || w.size() > 3 || ToFloat(w[1], a)) return fail("fly takes X Y Z [RADIUS] or PATH [HEIGHT]");
        st.kind = BotStep::Kind::FlyObject;
        st.path = w[1];
        // `value` holds a height in this form but a radius in the point form, so read it only
        // together with `kind`.
        if (!optionalNumber(2, 0.0f, st.value)) return fail("fly: HEIGHT must be a number");
      }
    } else if (verb == "shoot") {
      if (w.size() < 2 || w.size() > 3) return fail("shoot takes a GROUP path and optionally a RANGE");
      st.kind = BotStep::Kind::Shoot;
      st.path = w[1];
      // The default 45 passes the same check, so only a written range can be refused.
      if (!optionalNumber(2, 45.0f, st.value) || st.value <= 0) return fail("shoot: RANGE must be a number above 0");
    } else if (verb == "end") {
      if (w.size() != 1) return fail("end takes nothing");
      st.kind = BotStep::Kind::End;
    } else {
      return fail("unknown step \"" + verb + "\"");
    }
    // Reached only by a line that passed its checks, since every `fail` returns first.
    steps.push_back(st);
  }
  // Text with only blanks and comments ends here; no single line is to blame, so the message
  // carries none.
  if (steps.empty()) {
    error = name + ": the route has no steps";
    return false;
  }
  return true;
}

// The path doubles as the name in Parse's messages. If the read fails, Parse never runs and
// `steps` keeps its earlier contents.
bool BotRoute::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!eng::ReadAssetFile(path, text, error)) return false;
  return Parse(text, path, error);
}

}  // namespace game
