// Decoder of packed number lists; the level generator writes them.
#include "platform/scene/PackedNumbers.h"

#include <cstdint>

namespace eng {

namespace {
int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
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
  std::vector<float> values;
  values.reserve(bytes / 2);
  std::uint32_t acc = 0;
  int bits = 0;
  int low = -1;  // the first byte of a value, while its second is due
  for (char c : data) {
    const int s = Sextet(c);
    if (s < 0) {
      error = "packed list holds a character outside base64";
      return false;
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(s);
    bits += 6;
    if (bits < 8) continue;
    bits -= 8;
    const int byte = static_cast<int>((acc >> bits) & 0xFF);
    if (low < 0) {
      low = byte;
    } else {
      const auto q = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (byte << 8)));
      // Through double, as a decimal text would be read, then to float.
      values.push_back(static_cast<float>(static_cast<double>(q) / 100.0));
      low = -1;
    }
  }
  out = std::move(values);
  return true;
}

}  // namespace eng
