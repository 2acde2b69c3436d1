// The flat JSON tree, filled from the JSON library's event parser: the same
// lexer and the same error messages as its document parser, without one
// allocation per value. Dumping goes back through the library so text handed
// on (custom fields, assets, messages) is byte for byte what it writes.
#include "platform/scene/JsonTree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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
    n.first = Store(v);
    n.count = static_cast<std::uint32_t>(v.size());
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
  std::uint32_t Store(const std::string& s) {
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
    n.first = static_cast<std::uint32_t>(t_.kids_.size());
    n.count = static_cast<std::uint32_t>(end - begin);
    t_.kids_.insert(t_.kids_.end(), begin, end);
    pending_.resize(o.firstPending);
  }

  JsonTree& t_;
  std::vector<Open> open_;
  std::vector<std::uint32_t> pending_;
  std::uint32_t keyOff_ = 0, keyLen_ = 0;
};

bool JsonTree::Parse(const std::string& text, std::string& error) {
  nodes_.clear();
  kids_.clear();
  chars_.clear();
  // Rough sizes for scene files, so the arrays grow a few times at most.
  nodes_.reserve(text.size() / 12 + 4);
  kids_.reserve(text.size() / 12 + 4);
  chars_.reserve(text.size() / 3 + 16);
  JsonTreeBuilder b(*this);
  if (njson::sax_parse(text, &b) && b.error.empty()) return true;
  error = b.error.empty() ? std::string("malformed JSON") : b.error;
  // The library prefixes "[json.exception.parse_error.101] "; the rest reads well.
  const std::size_t close = error.find("] ");
  if (!error.empty() && error[0] == '[' && close != std::string::npos) error = error.substr(close + 2);
  nodes_.clear();
  kids_.clear();
  chars_.clear();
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
  const std::uint32_t* begin = tree_->kids_.data() + n.first;
  const std::uint32_t* end = begin + n.count;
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
  return tree_->Chars(n.first, n.count);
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

const void* JsonValue::id() const { return tree_ ? &tree_->nodes_[index_] : nullptr; }

}  // namespace eng
