// A parsed JSON file held flat: every value one node in one array, every
// string in one character buffer, so reading a scene file costs a handful of
// allocations and freeing it a few more, whatever its size. Values read like
// the JSON library's (same type names, members sorted by name, a repeated
// name keeping its last value, the same dump) so messages stay the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class JsonType : std::uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

class JsonTree;

// A view of one value in a tree; the tree must outlive it. A default view
// (or a member not found) is invalid: `valid()` is false and it reads as null.
class JsonValue {
 public:
  JsonValue() = default;
  JsonValue(const JsonTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  bool valid() const { return tree_ != nullptr; }
  inline JsonType type() const;
  bool is_null() const { return type() == JsonType::Null; }
  bool is_boolean() const { return type() == JsonType::Bool; }
  bool is_number() const { return is_number_integer() || type() == JsonType::Float; }
  bool is_number_integer() const { return type() == JsonType::Int || type() == JsonType::Uint; }
  bool is_number_unsigned() const { return type() == JsonType::Uint; }
  bool is_number_float() const { return type() == JsonType::Float; }
  bool is_string() const { return type() == JsonType::String; }
  bool is_array() const { return type() == JsonType::Array; }
  bool is_object() const { return type() == JsonType::Object; }
  bool is_structured() const { return is_array() || is_object(); }
  // "null", "boolean", "number", "string", "array" or "object".
  const char* type_name() const;

  // Items of an array or members of an object (sorted by name).
  inline std::size_t size() const;
  inline JsonValue operator[](std::size_t i) const;
  // The member called `key` of an object; invalid when there is none.
  JsonValue find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).valid(); }
  // The member name of a value that sits in an object, else "".
  inline std::string_view key() const;

  bool get_bool() const;
  std::int64_t get_int() const;    // integers (an unsigned one cast)
  std::uint64_t get_uint() const;  // integers (a signed one cast)
  double get_double() const;       // any number
  std::string_view get_string() const;
  std::string str() const { return std::string(get_string()); }

  // Compact text of the value, exactly as the JSON library writes it.
  std::string dump() const;
  // Appends an exact binary key of the value: equal values (of the same
  // kinds of number) give equal keys, any difference a different one. Asset
  // caches key on it instead of printing the value.
  void AppendKey(std::string& out) const;
  // Identity of the value, stable as long as its tree lives.
  const void* id() const;

  class iterator {
   public:
    iterator(const JsonValue* parent, std::size_t i) : parent_(parent), i_(i) {}
    JsonValue operator*() const { return (*parent_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const JsonValue* parent_;
    std::size_t i_;
  };
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size()); }

 private:
  const JsonTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

class JsonTree {
 public:
  // Parses `text` whole; on an error returns false with the JSON library's
  // message (without its "[json.exception...]" prefix) in `error`.
  bool Parse(const std::string& text, std::string& error);
  // The fast half of Parse alone: true with the same tree for plain,
  // well-formed text nested at most `maxDepth` containers deep; false (and
  // an empty tree) for anything else, faults included, without a message.
  bool ParseStrict(const std::string& text, int maxDepth);
  JsonValue root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, 0); }

 private:
  friend class JsonValue;
  friend class JsonTreeBuilder;
  // 24 bytes: a value is either a number or a run of children or chars,
  // never both, so the two share their room.
  struct Span {
    std::uint32_t first, count;  // container: children in kids_; string: text in chars_
  };
  struct Node {
    JsonType type = JsonType::Null;
    std::uint32_t keyOff = 0, keyLen = 0;  // member name, in chars_
    union {
      Span span;
      bool b;
      std::int64_t i;
      std::uint64_t u;
      double d;
    } num{};
  };
  void Clear();
  void Reserve(std::size_t textSize);
  std::string_view Chars(std::uint32_t off, std::uint32_t len) const { return {chars_.data() + off, len}; }

  std::vector<Node> nodes_;         // nodes_[0] is the root
  std::vector<std::uint32_t> kids_;  // children of each container, contiguous
  std::string chars_;
};

// Small enough to inline: the scene builder calls these for every value.
JsonType JsonValue::type() const { return tree_ ? tree_->nodes_[index_].type : JsonType::Null; }

std::size_t JsonValue::size() const { return is_structured() ? tree_->nodes_[index_].num.span.count : 0; }

JsonValue JsonValue::operator[](std::size_t i) const {
  if (!is_structured() || i >= size()) return {};
  return JsonValue(tree_, tree_->kids_[tree_->nodes_[index_].num.span.first + i]);
}

std::string_view JsonValue::key() const {
  if (!tree_) return {};
  const JsonTree::Node& n = tree_->nodes_[index_];
  return tree_->Chars(n.keyOff, n.keyLen);
}

}  // namespace eng
