// The flat JSON tree. A strict reader of our own fills it from well-formed
// text; anything it does not take (a fault, or a rare form such as \u escapes
// or integers beyond 64 bits) is read again by the JSON library's event
// parser, so values and error messages are the library's. Dumping goes back
// through the library so text handed on is byte for byte what it writes.
#include "platform/scene/JsonTree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace eng {

namespace {
using njson = nlohmann::json;

// Children collected while their container is open; the container's list is
// written to the tree when it closes.
struct Open {
  std::uint32_t node;
  std::size_t firstPending;
};
}  // namespace

class JsonTreeBuilder : public nlohmann::json_sax<njson> {
 public:
  explicit JsonTreeBuilder(JsonTree& t) : t_(t) {}
  std::string error;

  // The strict reader's way in: the same nodes as the library's events make.
  using Num = decltype(JsonTree::Node::num);
  void Scalar(JsonType type, Num num) { t_.nodes_[Add(type)].num = num; }
  void Text(std::string_view v) {
    const std::uint32_t off = Store(v);
    JsonTree::Node& n = t_.nodes_[Add(JsonType::String)];
    n.num.span.first = off;
    n.num.span.count = static_cast<std::uint32_t>(v.size());
  }
  void Key(std::string_view k) {
    keyOff_ = Store(k);
    keyLen_ = static_cast<std::uint32_t>(k.size());
  }
  void Begin(bool object) { OpenContainer(object ? JsonType::Object : JsonType::Array); }
  void End(bool object) { Close(object); }

  bool null() override { return Add(JsonType::Null) != kNone; }
  bool boolean(bool v) override {
    t_.nodes_[Add(JsonType::Bool)].num.b = v;
    return true;
  }
  bool number_integer(number_integer_t v) override {
    t_.nodes_[Add(JsonType::Int)].num.i = v;
    return true;
  }
  bool number_unsigned(number_unsigned_t v) override {
    t_.nodes_[Add(JsonType::Uint)].num.u = v;
    return true;
  }
  bool number_float(number_float_t v, const string_t&) override {
    t_.nodes_[Add(JsonType::Float)].num.d = v;
    return true;
  }
  bool string(string_t& v) override {
    JsonTree::Node& n = t_.nodes_[Add(JsonType::String)];
    n.num.span.first = Store(v);
    n.num.span.count = static_cast<std::uint32_t>(v.size());
    return true;
  }
  bool binary(binary_t&) override { return Fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return OpenContainer(JsonType::Object); }
  bool key(string_t& k) override {
    keyOff_ = Store(k);
    keyLen_ = static_cast<std::uint32_t>(k.size());
    return true;
  }
  bool end_object() override {
    Close(true);
    return true;
  }
  bool start_array(std::size_t) override { return OpenContainer(JsonType::Array); }
  bool end_array() override {
    Close(false);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    return Fail(ex.what());
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  bool Fail(const std::string& what) {
    error = what;
    return false;
  }
  std::uint32_t Store(std::string_view s) {
    const auto off = static_cast<std::uint32_t>(t_.chars_.size());
    t_.chars_ += s;
    return off;
  }
  std::uint32_t Add(JsonType type) {
    const auto index = static_cast<std::uint32_t>(t_.nodes_.size());
    JsonTree::Node& n = t_.nodes_.emplace_back();
    n.type = type;
    if (!open_.empty()) {
      if (t_.nodes_[open_.back().node].type == JsonType::Object) {
        n.keyOff = keyOff_;
        n.keyLen = keyLen_;
      }
      pending_.push_back(index);
    }
    return index;
  }
  bool OpenContainer(JsonType type) {
    const std::uint32_t index = Add(type);
    open_.push_back({index, pending_.size()});
    return true;
  }
  void Close(bool object) {
    const Open o = open_.back();
    open_.pop_back();
    auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(o.firstPending);
    auto end = pending_.end();
    if (object) {
      // Members by name, a repeated name keeping its last value, as the
      // library's document does.
      auto name = [&](std::uint32_t i) { return t_.Chars(t_.nodes_[i].keyOff, t_.nodes_[i].keyLen); };
      auto less = [&](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); };
      if (end - begin > 16) {
        std::stable_sort(begin, end, less);
      } else {
        // Small objects, mostly in order already: a stable insertion sort.
        for (auto it = begin; it != end; ++it) {
          const std::uint32_t v = *it;
          auto hole = it;
          for (; hole != begin && less(v, *(hole - 1)); --hole) *hole = *(hole - 1);
          *hole = v;
        }
      }
      auto out = begin;
      for (auto it = begin; it != end; ++it) {
        if (it + 1 != end && name(*(it + 1)) == name(*it)) continue;
        *out++ = *it;
      }
      end = out;
    }
    JsonTree::Node& n = t_.nodes_[o.node];
    n.num.span.first = static_cast<std::uint32_t>(t_.kids_.size());
    n.num.span.count = static_cast<std::uint32_t>(end - begin);
    t_.kids_.insert(t_.kids_.end(), begin, end);
    pending_.resize(o.firstPending);
  }

  JsonTree& t_;
  std::vector<Open> open_;
  std::vector<std::uint32_t> pending_;
  std::uint32_t keyOff_ = 0, keyLen_ = 0;
};

namespace {

// JSON's white space, one look-up per byte: indented files are a third of it.
struct SpaceTable {
  bool is[256];
  constexpr SpaceTable() : is() { is[' '] = is['\n'] = is['\r'] = is['\t'] = true; }
};
constexpr SpaceTable kSpace{};

// Reads the plain JSON that scene files are made of, strictly and without a
// message: false means "not taken", and the library reads the text again.
// What it takes it reads exactly as the library does (unsigned integers for
// non-negative whole numbers, correctly rounded doubles, UTF-8 checked by the
// same rules), only several times faster.
class StrictReader {
 public:
  StrictReader(const std::string& text, JsonTreeBuilder& b, int maxDepth)
      : p_(text.data()), end_(text.data() + text.size()), b_(b), maxDepth_(maxDepth) {}

  bool Run() {
    std::vector<bool> objects;  // the open containers, innermost last
    SkipSpace();
    for (;;) {
      // A value is due.
      if (p_ == end_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        const bool object = c == '{';
        if (static_cast<int>(objects.size()) >= maxDepth_) return false;
        ++p_;
        b_.Begin(object);
        objects.push_back(object);
        SkipSpace();
        if (p_ != end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          b_.End(object);
          objects.pop_back();
        } else {
          if (object && !Member()) return false;
          continue;
        }
      } else if (!Scalar()) {
        return false;
      }
      // After a value: a comma, a close, or the end of the text.
      for (;;) {
        SkipSpace();
        if (objects.empty()) return p_ == end_;
        if (p_ == end_) return false;
        const char d = *p_++;
        const bool object = objects.back();
        if (d == ',') {
          SkipSpace();
          if (object && !Member()) return false;
          break;
        }
        if (d != (object ? '}' : ']')) return false;
        b_.End(object);
        objects.pop_back();
      }
    }
  }

 private:
  void SkipSpace() {
    // Runs of spaces (indentation) are skipped eight bytes at a time, up to
    // the first byte that is not a space.
    constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
    while (std::endian::native == std::endian::little && end_ - p_ >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p_, sizeof v);
      const std::uint64_t other = v ^ kSpaces;
      if (other == 0) {
        p_ += 8;
        continue;
      }
      // Little-endian: the lowest set bit lies in the first byte that differs.
      p_ += __builtin_ctzll(other) / 8;
      if (!kSpace.is[static_cast<unsigned char>(*p_)]) return;
      ++p_;
    }
    while (p_ != end_ && kSpace.is[static_cast<unsigned char>(*p_)]) ++p_;
  }


  // A member's name and its colon; the value follows.
  bool Member() {
    std::string_view k;
    if (p_ == end_ || *p_ != '"' || !String(k)) return false;
    b_.Key(k);
    SkipSpace();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    SkipSpace();
    return true;
  }

  bool Scalar() {
    JsonTreeBuilder::Num num{};
    switch (*p_) {
      case '"': {
        std::string_view v;
        if (!String(v)) return false;
        b_.Text(v);
        return true;
      }
      case 't':
        if (!Word("true")) return false;
        num.b = true;
        b_.Scalar(JsonType::Bool, num);
        return true;
      case 'f':
        if (!Word("false")) return false;
        num.b = false;
        b_.Scalar(JsonType::Bool, num);
        return true;
      case 'n':
        if (!Word("null")) return false;
        b_.Scalar(JsonType::Null, num);
        return true;
      default: return Number();
    }
  }

  bool Word(const char* w) {
    const std::size_t n = std::strlen(w);
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, w, n) != 0) return false;
    p_ += n;
    return true;
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  bool Number() {
    const char* start = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !Digit(*p_)) return false;
    std::uint64_t whole = 0;
    bool overflow = false;
    if (*p_ == '0') {
      ++p_;
    } else {
      for (; p_ != end_ && Digit(*p_); ++p_) {
        const auto d = static_cast<std::uint64_t>(*p_ - '0');
        if (whole > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
        whole = whole * 10 + d;
      }
    }
    bool fraction = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
      fraction = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
      fraction = true;
    }
    JsonTreeBuilder::Num num{};
    if (!fraction) {
      // Beyond 64 bits the library reads a double: left to it.
      if (overflow) return false;
      if (!negative) {
        num.u = whole;
        b_.Scalar(JsonType::Uint, num);
        return true;
      }
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (whole > kMinMagnitude) return false;
      num.i = whole == kMinMagnitude ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(whole);
      b_.Scalar(JsonType::Int, num);
      return true;
    }
    // Correctly rounded like the library's strtod; overflow and underflow
    // are left to it (one is an error, the other a value it rounds itself).
    double d = 0;
    const auto r = std::from_chars(start, p_, d);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
    num.d = d;
    b_.Scalar(JsonType::Float, num);
    return true;
  }

  // A string at p_ (on its opening quote). Text without escapes is viewed in
  // place; escapes other than \uXXXX are decoded into scratch_.
  bool String(std::string_view& out) {
    ++p_;
    const char* from = p_;
    bool escaped = false;
    for (;;) {
      SkipPlain();
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escaped) scratch_.assign(from, p_);
        else scratch_.append(from, p_);
        escaped = true;
        if (++p_ == end_) return false;
        switch (*p_) {
          case '"': scratch_ += '"'; break;
          case '\\': scratch_ += '\\'; break;
          case '/': scratch_ += '/'; break;
          case 'b': scratch_ += '\b'; break;
          case 'f': scratch_ += '\f'; break;
          case 'n': scratch_ += '\n'; break;
          case 'r': scratch_ += '\r'; break;
          case 't': scratch_ += '\t'; break;
          default: return false;  // \u and faults
        }
        from = ++p_;
        continue;
      }
      if (!Utf8()) return false;
    }
    if (escaped) {
      scratch_.append(from, p_);
      out = scratch_;
    } else {
      out = std::string_view(from, static_cast<std::size_t>(p_ - from));
    }
    ++p_;
    return true;
  }

  // Past printable ASCII other than '"' and '\\', eight bytes at a time:
  // long strings (packed terrains) are most of a level file.
  void SkipPlain() {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    while (end_ - p_ >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p_, sizeof v);
      const std::uint64_t quote = v ^ (kOnes * '"'), slash = v ^ (kOnes * '\\');
      // A byte's high bit survives where it is zero (quote, slash) or below 0x20;
      // bytes at 0x80 and over are caught by their own high bit.
      const std::uint64_t special = ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((v - kOnes * 0x20) & ~v) | v;
      if (special & kHighs) break;
      p_ += 8;
    }
    while (p_ != end_ && static_cast<unsigned char>(*p_) >= 0x20 && *p_ != '"' && *p_ != '\\' &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
  }

  // One multi-byte UTF-8 sequence at p_, well formed as RFC 3629 has it.
  bool Utf8() {
    const auto at = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const auto in = [](unsigned char v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    const unsigned char c = at(0);
    int more = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the first continuation byte
    if (in(c, 0xC2, 0xDF)) more = 1;
    else if (c == 0xE0) more = 2, lo = 0xA0;
    else if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) more = 2;
    else if (c == 0xED) more = 2, hi = 0x9F;
    else if (c == 0xF0) more = 3, lo = 0x90;
    else if (in(c, 0xF1, 0xF3)) more = 3;
    else if (c == 0xF4) more = 3, hi = 0x8F;
    else return false;
    if (end_ - p_ <= more) return false;
    if (!in(at(1), lo, hi)) return false;
    for (int i = 2; i <= more; ++i)
      if (!in(at(i), 0x80, 0xBF)) return false;
    p_ += more + 1;
    return true;
  }

  const char* p_;
  const char* end_;
  JsonTreeBuilder& b_;
  int maxDepth_;
  std::string scratch_;
};

}  // namespace

bool JsonTree::ParseStrict(const std::string& text, int maxDepth) {
  Clear();
  Reserve(text.size());
  JsonTreeBuilder b(*this);
  if (StrictReader(text, b, maxDepth).Run()) return true;
  Clear();
  return false;
}

void JsonTree::Clear() {
  nodes_.clear();
  kids_.clear();
  chars_.clear();
}

void JsonTree::Reserve(std::size_t textSize) {
  // Rough sizes for scene files, so the arrays grow a few times at most.
  // Strings decode to no more bytes than their text, so the characters
  // never grow: a file of long packed strings would otherwise copy them
  // into fresh memory midway. Room never written costs no memory.
  nodes_.reserve(textSize / 12 + 4);
  kids_.reserve(textSize / 12 + 4);
  chars_.reserve(textSize);
}

bool JsonTree::Parse(const std::string& text, std::string& error) {
  if (ParseStrict(text, std::numeric_limits<int>::max())) return true;
  Reserve(text.size());
  JsonTreeBuilder b(*this);
  if (njson::sax_parse(text, &b) && b.error.empty()) return true;
  error = b.error.empty() ? std::string("malformed JSON") : b.error;
  // The library prefixes "[json.exception.parse_error.101] "; the rest reads well.
  const std::size_t close = error.find("] ");
  if (!error.empty() && error[0] == '[' && close != std::string::npos) error = error.substr(close + 2);
  Clear();
  return false;
}

// ------------------------------------------------------------------ views

const char* JsonValue::type_name() const {
  switch (type()) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return "boolean";
    case JsonType::Int:
    case JsonType::Uint:
    case JsonType::Float: return "number";
    case JsonType::String: return "string";
    case JsonType::Array: return "array";
    case JsonType::Object: return "object";
  }
  return "null";
}

JsonValue JsonValue::find(std::string_view key) const {
  if (!is_object()) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  const std::uint32_t* begin = tree_->kids_.data() + n.num.span.first;
  const std::uint32_t* end = begin + n.num.span.count;
  const std::uint32_t* it = std::lower_bound(begin, end, key, [&](std::uint32_t k, std::string_view want) {
    return tree_->Chars(tree_->nodes_[k].keyOff, tree_->nodes_[k].keyLen) < want;
  });
  if (it == end || tree_->Chars(tree_->nodes_[*it].keyOff, tree_->nodes_[*it].keyLen) != key) return {};
  return JsonValue(tree_, *it);
}

bool JsonValue::get_bool() const { return is_boolean() && tree_->nodes_[index_].num.b; }

std::int64_t JsonValue::get_int() const {
  switch (type()) {
    case JsonType::Int: return tree_->nodes_[index_].num.i;
    case JsonType::Uint: return static_cast<std::int64_t>(tree_->nodes_[index_].num.u);
    case JsonType::Float: return static_cast<std::int64_t>(tree_->nodes_[index_].num.d);
    default: return 0;
  }
}

std::uint64_t JsonValue::get_uint() const {
  switch (type()) {
    case JsonType::Int: return static_cast<std::uint64_t>(tree_->nodes_[index_].num.i);
    case JsonType::Uint: return tree_->nodes_[index_].num.u;
    case JsonType::Float: return static_cast<std::uint64_t>(tree_->nodes_[index_].num.d);
    default: return 0;
  }
}

double JsonValue::get_double() const {
  switch (type()) {
    case JsonType::Int: return static_cast<double>(tree_->nodes_[index_].num.i);
    case JsonType::Uint: return static_cast<double>(tree_->nodes_[index_].num.u);
    case JsonType::Float: return tree_->nodes_[index_].num.d;
    default: return 0;
  }
}

std::string_view JsonValue::get_string() const {
  if (!is_string()) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  return tree_->Chars(n.num.span.first, n.num.span.count);
}

namespace {
// Callers bound the nesting of what they dump (scene files are checked
// before parsing), so this recursion stays shallow.
njson ToLibrary(const JsonValue& v) {
  switch (v.type()) {
    case JsonType::Null: return nullptr;
    case JsonType::Bool: return v.get_bool();
    case JsonType::Int: return v.get_int();
    case JsonType::Uint: return v.get_uint();
    case JsonType::Float: return v.get_double();
    case JsonType::String: return v.str();
    case JsonType::Array: {
      njson a = njson::array();
      for (JsonValue item : v) a.push_back(ToLibrary(item));
      return a;
    }
    case JsonType::Object: {
      njson o = njson::object();
      for (JsonValue m : v) o[std::string(m.key())] = ToLibrary(m);
      return o;
    }
  }
  return nullptr;
}
}  // namespace

std::string JsonValue::dump() const {
  switch (type()) {
    case JsonType::Bool: return get_bool() ? "true" : "false";
    case JsonType::Int: return std::to_string(get_int());
    case JsonType::Uint: return std::to_string(get_uint());
    default: return ToLibrary(*this).dump();
  }
}

void JsonValue::AppendKey(std::string& out) const {
  const JsonType t = type();
  out += static_cast<char>(t);
  auto length = [&](std::size_t n) {
    const auto v = static_cast<std::uint32_t>(n);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  };
  switch (t) {
    case JsonType::Null: break;
    case JsonType::Bool: out += get_bool() ? '1' : '0'; break;
    case JsonType::Int:
    case JsonType::Uint:
    case JsonType::Float: {
      const auto& num = tree_->nodes_[index_].num;
      out.append(reinterpret_cast<const char*>(&num), sizeof num);
      break;
    }
    case JsonType::String: {
      const std::string_view s = get_string();
      length(s.size());
      out.append(s);
      break;
    }
    case JsonType::Array:
    case JsonType::Object: {
      // Bounded by the nesting the callers checked, like dump().
      length(size());
      for (JsonValue item : *this) {
        if (t == JsonType::Object) {
          length(item.key().size());
          out.append(item.key());
        }
        item.AppendKey(out);
      }
      break;
    }
  }
}

const void* JsonValue::id() const { return tree_ ? &tree_->nodes_[index_] : nullptr; }

}  // namespace eng
