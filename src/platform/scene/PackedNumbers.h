// Long lists of numbers (a terrain's heights and paint) packed as text: the
// prefix "int16/100:" then base64 of little-endian 16-bit integers, each the
// value in hundredths. A scene file reads a tenth as much text and no
// decimal conversion, and a value given to two decimals decodes to exactly
// the float its decimal text would have parsed to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

inline constexpr std::string_view kPackedNumbersPrefix = "int16/100:";

// True when `text` starts with the prefix. A text that does not is no packed list.
bool IsPackedNumbers(std::string_view text);
// The checks of UnpackNumbers without the decoding: true exactly when it
// would succeed, with the same reason when not. Lets a loader refuse a
// damaged list at once and decode it only when the numbers are needed.
bool CheckPackedNumbers(std::string_view text, std::string& error);
// Decodes a packed list into `out`; false with a reason on any fault.
bool UnpackNumbers(std::string_view text, std::vector<float>& out, std::string& error);

}  // namespace eng
