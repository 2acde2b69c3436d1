// Decoder of packed number lists; the level generator writes them.
#include "platform/scene/PackedNumbers.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace eng {

namespace {
// Base64 digit values, -1 for every other byte.
struct Sextets {
  signed char v[256];
  constexpr Sextets() : v() {
    for (int i = 0; i < 256; ++i) v[i] = -1;
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(digits[i])] = static_cast<signed char>(i);
  }
};
constexpr Sextets kSextets;
}  // namespace

bool IsPackedNumbers(std::string_view text) { return text.substr(0, kPackedNumbersPrefix.size()) == kPackedNumbersPrefix; }

namespace {
// The base64 digits of a packed list (prefix and padding taken off) and the
// number of bytes they hold; false with a reason when the framing is wrong.
bool Frame(std::string_view text, std::string_view& data, std::size_t& bytes, std::string& error) {
  if (!IsPackedNumbers(text)) {
    error = "a packed list starts with \"" + std::string(kPackedNumbersPrefix) + "\"";
    return false;
  }
  data = text.substr(kPackedNumbersPrefix.size());
  while (!data.empty() && data.back() == '=') data.remove_suffix(1);
  // Whole 16-bit values only: 3 bytes to 4 characters, so a length of 1
  // modulo 4 or a trailing odd byte is a cut-off list.
  bytes = data.size() / 4 * 3 + (data.size() % 4 == 0 ? 0 : data.size() % 4 - 1);
  if (data.size() % 4 == 1 || bytes % 2 != 0) {
    error = "packed list cut off";
    return false;
  }
  return true;
}

constexpr const char* kNotBase64 = "packed list holds a character outside base64";
}  // namespace

bool CheckPackedNumbers(std::string_view text, std::string& error) {
  std::string_view data;
  std::size_t bytes = 0;
  if (!Frame(text, data, bytes, error)) return false;
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() & ~static_cast<std::size_t>(3);
  int bad = 0;
  for (std::size_t i = 0; i < whole; i += 4)
    bad |= kSextets.v[d[i]] | kSextets.v[d[i + 1]] | kSextets.v[d[i + 2]] | kSextets.v[d[i + 3]];
  for (std::size_t i = whole; i < data.size(); ++i) bad |= kSextets.v[d[i]];
  if (bad < 0) {
    error = kNotBase64;
    return false;
  }
  return true;
}

bool UnpackNumbers(std::string_view text, std::vector<float>& out, std::string& error) {
  std::string_view data;
  std::size_t bytes = 0;
  if (!Frame(text, data, bytes, error)) return false;
  // Whole groups of four digits first, without per-digit bounds; the last
  // short group (two or three digits) after.
  std::unique_ptr<unsigned char[]> raw(new unsigned char[bytes + 3]);
  unsigned char* r = raw.get();
  const auto* d = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() & ~static_cast<std::size_t>(3);
  for (std::size_t i = 0; i < whole; i += 4, r += 3) {
    const int a = kSextets.v[d[i]], b = kSextets.v[d[i + 1]], c = kSextets.v[d[i + 2]], e = kSextets.v[d[i + 3]];
    if ((a | b | c | e) < 0) {  // negative once any digit is not base64
      error = kNotBase64;
      return false;
    }
    const auto group = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | e);
    r[0] = static_cast<unsigned char>(group >> 16);
    r[1] = static_cast<unsigned char>(group >> 8);
    r[2] = static_cast<unsigned char>(group);
  }
  if (const std::size_t n = data.size() - whole; n > 0) {
    std::uint32_t group = 0;
    int bad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int s = k < n ? kSextets.v[d[whole + k]] : 0;
      bad |= s;
      group = (group << 6) | static_cast<std::uint32_t>(s & 63);
    }
    if (bad < 0) {
      error = kNotBase64;
      return false;
    }
    for (std::size_t k = 0; k + 1 < n; ++k) *r++ = static_cast<unsigned char>((group >> (16 - 8 * k)) & 0xFF);
  }
  std::vector<float> values(bytes / 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto q = static_cast<std::int16_t>(static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8)));
    // Through double, as a decimal text would be read, then to float.
    values[i] = static_cast<float>(static_cast<double>(q) / 100.0);
  }
  out = std::move(values);
  return true;
}

}  // namespace eng
