// Surface images made in code at start-up, since the game ships no image
// files: grass, sand, asphalt, concrete, brick, metal, wood and the rest, each
// a square that tiles seamlessly (its noise wraps at the edges) so materials
// can repeat it over any size. Plain CPU pixels; the renderer uploads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct SynthImage {
  int size = 0;                // width and height in pixels
  std::vector<uint8_t> rgba;   // size * size * 4 bytes, row by row
};

namespace TextureSynth {
// The names materials may give as "texture" / "texture2", in a fixed order.
const std::vector<std::string>& Names();
bool Known(const std::string& name);
// The image of a known name, made once and kept; null for an unknown name.
// "water" holds a normal map (x, z, up in r, g, b) with its height in alpha;
// "clouds" holds cloud cover in alpha over white.
const SynthImage* Get(const std::string& name);
// Makes every image at once, spread over a few threads, so none is made in
// the middle of play (the first frame of the game pays instead).
void MakeAll();
}  // namespace TextureSynth

}  // namespace eng
