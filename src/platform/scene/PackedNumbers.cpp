// Decoder of packed number lists; the level generator writes them.
#include "platform/scene/PackedNumbers.h"

#include <algorithm>
#include <cstdint>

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

bool UnpackNumbers(std::string_view text, std::vector<float>& out, std::string& error) {
  if (!IsPackedNumbers(text)) {
    error = "a packed list starts with \"" + std::string(kPackedNumbersPrefix) + "\"";
    return false;
  }
  std::string_view data = text.substr(kPackedNumbersPrefix.size());
  while (!data.empty() && data.back() == '=') data.remove_suffix(1);
  // Whole 16-bit values only: 3 bytes to 4 characters, so a length of 1
  // modulo 4 or a trailing odd byte is a cut-off list.
  const std::size_t bytes = data.size() / 4 * 3 + (data.size() % 4 == 0 ? 0 : data.size() % 4 - 1);
  if (data.size() % 4 == 1 || bytes % 2 != 0) {
    error = "packed list cut off";
    return false;
  }
  std::string raw(bytes, '\0');
  std::size_t at = 0;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    std::uint32_t group = 0;
    int bad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int s = k < n ? kSextets.v[static_cast<unsigned char>(data[i + k])] : 0;
      bad |= s;  // negative once any digit is not base64
      group = (group << 6) | static_cast<std::uint32_t>(s & 63);
    }
    if (bad < 0) {
      error = "packed list holds a character outside base64";
      return false;
    }
    for (std::size_t k = 0; k + 1 < n; ++k) raw[at++] = static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
  }
  std::vector<float> values(bytes / 2);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto q = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                                                        (static_cast<unsigned char>(raw[2 * i + 1]) << 8)));
    // Through double, as a decimal text would be read, then to float.
    values[i] = static_cast<float>(static_cast<double>(q) / 100.0);
  }
  out = std::move(values);
  return true;
}

}  // namespace eng
