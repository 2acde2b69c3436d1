// Sampling and loading of keyframed clips. Root motion and events are worked
// out over unwrapped playback time so a long frame or a high speed that
// crosses several loops still counts every pass exactly once.
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimAssetFiles.h"
#include "platform/core/Reflection.h"
#include "platform/scene/JsonTree.h"

namespace eng {

namespace {

// Index of the first key strictly later than t, or the list's size when there is none. The binary
// search needs keys sorted by time, which SortKeys sees to at load.
template <class Key>
size_t UpperKey(const std::vector<Key>& keys, float t) {
  return static_cast<size_t>(std::upper_bound(keys.begin(), keys.end(), t,
                                              [](float v, const Key& k) { return v < k.time; }) -
                             keys.begin());
}

template <class Key, class V, class Mix>
V SampleKeys(const std::vector<Key>& keys, float t, const V& fallback, Mix mix) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The two end tests above put t strictly between the first and last key, so hi is at least 1 and
  // below the size, and both neighbours exist.
  const size_t hi = UpperKey(keys, t);
  const Key& a = keys[hi - 1];
  const Key& b = keys[hi];
  const float span = b.time - a.time;
  const float u = span > 0 ? (t - a.time) / span : 1.0f;
  return mix(a.value, b.value, u);
}

// Accepts a row only with exactly count numbers. On false, out may already hold the leading
// values, so callers must not use it.
bool ReadFloats(const JsonValue& row, size_t count, float* out) {
  if (!row.is_array() || row.size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!row[i].is_number()) return false;
    out[i] = static_cast<float>(row[i].get_double());
  }
  return true;
}

template <class Key>
void SortKeys(std::vector<Key>& keys) {
  // Stable, so keys sharing a time keep their file order. Two such keys inside a curve make a
  // jump: the curve runs up to the first value and continues from the second.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Keys come as rows of N numbers, time first; `form` is the row as error
// messages show it and `make` turns a row into a key. Sorted by time after.
template <size_t N, class Key, class Make>
bool ReadKeys(const JsonValue& list, std::vector<Key>& out, const std::string& what, const std::string& form,
              std::string& error, Make make) {
  if (!list.is_array()) {
    error = what + ": expected a list of " + form;
    return false;
  }
  for (const JsonValue row : list) {
    float v[N];
    if (!ReadFloats(row, N, v)) {
      error = what + ": expected " + form + ", got " + row.dump();
      return false;
    }
    // Keys are appended as rows are read, so a later bad row leaves out partly filled and
    // unsorted. FromJson copes by dropping the whole clip on any failure.
    out.push_back(make(v));
  }
  SortKeys(out);
  return true;
}

bool ReadVectorKeys(const JsonValue& list, std::vector<Vector3Key>& out, const std::string& what, std::string& error) {
  return ReadKeys<4>(list, out, what, "[time, x, y, z]", error,
                     [](const float* v) { return Vector3Key{v[0], Vector3(v[1], v[2], v[3])}; });
}

bool ReadRotationKeys(const JsonValue& list, std::vector<QuaternionKey>& out, const std::string& what,
                      std::string& error) {
  // Euler angles become quaternions once, at load, so sampling blends rotations rather than
  // separate angles.
  return ReadKeys<4>(list, out, what, "[time, x, y, z] (Euler degrees)", error,
                     [](const float* v) { return QuaternionKey{v[0], Quaternion::Euler(v[1], v[2], v[3])}; });
}

template <class Key>
void Widen(float& length, const std::vector<Key>& keys) {
  // The last key is the latest because ReadKeys has sorted the list; an empty list leaves the
  // length alone.
  if (!keys.empty()) length = std::max(length, keys.back().time);
}

// Runs during static initialisation just for its side effect, making the clip kind known to the
// asset registry. The cast to void keeps shared ownership, and a failed load stays null with its
// error set.
const bool kRegistered [[maybe_unused]] = [] {
  AssetRegistry::AddKind(AnimationClip::kAssetKind, [](const std::string& text, std::string& error) {
    return std::static_pointer_cast<void>(AnimationClip::Load(text, error));
  });
  return true;
}();

}  // namespace

Vector3 AnimationClip::Sample(const std::vector<Vector3Key>& keys, float t, const Vector3& fallback) {
  return SampleKeys(keys, t, fallback,
                    [](const Vector3& a, const Vector3& b, float u) { return Vector3::LerpUnclamped(a, b, u); });
}

Quaternion AnimationClip::Sample(const std::vector<QuaternionKey>& keys, float t, const Quaternion& fallback) {
  return SampleKeys(keys, t, fallback,
                    [](const Quaternion& a, const Quaternion& b, float u) { return Quaternion::Slerp(a, b, u); });
}

float AnimationClip::Sample(const std::vector<FloatKey>& keys, float t, float fallback) {
  return SampleKeys(keys, t, fallback, [](float a, float b, float u) { return a + (b - a) * u; });
}

float AnimationClip::ClipTime(float playbackTime) const {
  // Keeps a zero length away from the wrapping below.
  if (length <= 0) return 0;
  // With length 2, a playback time of 2.5 samples a looping clip at 0.5, while a clip that does
  // not loop holds its end at 2.
  if (loop) return Mathf::Repeat(playbackTime, length);
  return Mathf::Clamp(playbackTime, 0.0f, length);
}

namespace {
// Cumulative value of a per-pass curve at unwrapped time u.
template <class V, class F>
V Cumulative(const AnimationClip& clip, float u, F sampleAt) {
  // Without a length each time gives the same value, so the deltas taken from it are zero.
  if (clip.length <= 0) return sampleAt(0.0f);
  if (!clip.loop) return sampleAt(Mathf::Clamp(u, 0.0f, clip.length));
  // Whole passes each add the curve's net change, and the rest is sampled within the pass. For a
  // curve from 0 to 3 over 2 s, u = 5 gives 2 passes and rest 1, so 3 * 2 + 1.5 = 7.5. Floor
  // rather than truncation keeps this right for negative u: -0.5 gives pass -1 and rest 1.5, so
  // -0.75.
  const float passes = std::floor(u / clip.length);
  const float rest = u - passes * clip.length;
  return (sampleAt(clip.length) - sampleAt(0.0f)) * passes + sampleAt(rest);
}
}  // namespace

// Root movement between two unwrapped playback times, as a difference of cumulative values.
// Callers must pass times that have not gone through ClipTime, or a step over the loop point would
// read as a jump back. A curve that starts away from zero does no harm, since the offset cancels.
Vector3 AnimationClip::RootDelta(float from, float to) const {
  if (rootPosition.empty()) return Vector3::zero();
  auto at = [this](float t) { return Sample(rootPosition, t, Vector3::zero()); };
  return Cumulative<Vector3>(*this, to, at) - Cumulative<Vector3>(*this, from, at);
}

float AnimationClip::YawDelta(float from, float to) const {
  if (rootYaw.empty()) return 0;
  auto at = [this](float t) { return Sample(rootYaw, t, 0.0f); };
  return Cumulative<float>(*this, to, at) - Cumulative<float>(*this, from, at);
}

// Appends the events passed between two unwrapped playback times. The pointers refer into this
// clip's own list, so they hold only while the clip lives and its events are unchanged.
void AnimationClip::CollectEvents(float from, float to, std::vector<const AnimationEvent*>& out) const {
  if (!(to > from) || events.empty()) return;
  if (!loop || length <= 0) {
    for (const AnimationEvent& e : events) {
      // The range excludes its end, so an event at the very end gets its own test: it fires in the
      // step that reaches the length and not again, because from is then no longer below it.
      // Events placed beyond the length fire there too.
      const bool atEnd = e.time >= length;
      if (atEnd ? (from < length && to >= length) : (from <= e.time && e.time < to)) out.push_back(&e);
    }
    return;
  }
  // Every pass k puts an event at time + k * length; fire the ones in [from, to) in time order.
  const float firstPass = std::floor(std::max(0.0f, from) / length);
  // Visits each pass that starts before to. With length 2, a step from 1.5 to 4.5 covers passes 0,
  // 1 and 2, so an event at 0.25 fires at 2.25 and 4.25, while its 0.25 is already past.
  for (float k = firstPass; k * length < to; k += 1.0f) {
    for (const AnimationEvent& e : events) {
      const float at = k * length + Mathf::Repeat(e.time, length);
      if (at >= from && at < to) out.push_back(&e);
    }
  }
}

// Strict reader: an unknown key, a wrong type or a malformed row fails the whole load with null
// and an error text, so a half-read clip is never returned.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& text, std::string& error) {
  JsonTree tree;
  std::string parseError;
  if (!tree.Parse(text, parseError) || !tree.root().is_object()) {
    error = "animation clip: not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  float length = 0;
  bool lengthGiven = false;
  for (const JsonValue v : tree.root()) {
    const std::string key(v.key());
    if (key == "name" && v.is_string()) {
      clip->name = v.str();
    } else if (key == "length" && v.is_number()) {
      length = static_cast<float>(v.get_double());
      lengthGiven = true;
    } else if (key == "loop" && v.is_boolean()) {
      clip->loop = v.get_bool();
    } else if (key == "bones" && v.is_object()) {
      for (const JsonValue b : v) {
        BoneTrack track;
        track.bone = b.key();
        if (!b.is_object()) {
          error = "animation clip: bone " + track.bone + ": expected an object";
          return nullptr;
        }
        for (const JsonValue c : b) {
          const std::string what = "animation clip: bone " + track.bone + ": " + std::string(c.key());
          if (c.key() == "rotation") {
            if (!ReadRotationKeys(c, track.rotations, what, error)) return nullptr;
          } else if (c.key() == "position") {
            if (!ReadVectorKeys(c, track.positions, what, error)) return nullptr;
          } else {
            error = what + ": unknown key";
            return nullptr;
          }
        }
        clip->tracks.push_back(std::move(track));
      }
    } else if (key == "root" && v.is_object()) {
      for (const JsonValue c : v) {
        if (c.key() == "position") {
          if (!ReadVectorKeys(c, clip->rootPosition, "animation clip: root position", error)) return nullptr;
        } else if (c.key() == "yaw") {
          // Yaw stays in plain degrees instead of a quaternion, so a curve from 0 to 360 keeps its
          // full turn.
          if (!ReadKeys<2>(c, clip->rootYaw, "animation clip: root yaw", "[time, degrees]", error,
                           [](const float* f) { return FloatKey{f[0], f[1]}; }))
            return nullptr;
        } else {
          error = "animation clip: root: unknown key " + std::string(c.key());
          return nullptr;
        }
      }
    } else if (key == "events" && v.is_array()) {
      for (const JsonValue e : v) {
        if (!e.is_object() || !e.find("time").is_number() || !e.find("function").is_string()) {
          error = "animation clip: event: expected {\"time\": seconds, \"function\": name}, got " + e.dump();
          return nullptr;
        }
        clip->events.push_back({static_cast<float>(e.find("time").get_double()), e.find("function").str()});
      }
      // Events sharing a time keep their file order, which is then the order CollectEvents reports
      // them in.
      std::stable_sort(clip->events.begin(), clip->events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    } else {
      // A known key with the wrong type also ends up here, because each branch above tests name
      // and type together.
      error = "animation clip: unknown or mistyped key \"" + key + "\"";
      return nullptr;
    }
  }
  // Without a stated length the latest key of the bones and root curves sets it: keys ending at
  // 1.2 and 2.0 give 2.0. Events do not count, so a clip holding only events must state its
  // length. A stated length stands even when keys run past it.
  if (!lengthGiven) {
    for (const BoneTrack& t : clip->tracks) {
      Widen(length, t.rotations);
      Widen(length, t.positions);
    }
    Widen(length, clip->rootPosition);
    Widen(length, clip->rootYaw);
  }
  // Written as a negation so that NaN is refused along with zero and negative lengths.
  if (!(length > 0)) {
    error = "animation clip " + clip->name + ": length must be positive";
    return nullptr;
  }
  clip->length = length;
  return clip;
}

// Callers naming the same file or inline JSON share one clip, so a change made through one pointer
// shows for all. Failures are not cached, so a later call tries again.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& nameOrJson, std::string& error) {
  return anim_detail::LoadCached<AnimationClip>(nameOrJson, error);
}

}  // namespace eng
