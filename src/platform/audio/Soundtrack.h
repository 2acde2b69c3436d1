// The long clips: music for the menus and the missions, and the ambience beds
// a level can choose. Each is a seamless loop written as a little score (bars
// of notes and drum hits on a beat grid) or as slowly moving noise, built the
// same way as the short clips: every event and effect wraps round the loop.
#pragma once

#include <vector>

namespace eng::soundtrack {

constexpr int kRate = 22050;
// Lengths are whole beats of whole samples: 84 bpm is 15750 samples a beat,
// 105 bpm 12600.
constexpr double kMenuMusicSeconds = 12 * 4 * 60.0 / 84.0;      // 12 bars, about 34.3 s
constexpr double kMissionMusicSeconds = 16 * 4 * 60.0 / 105.0;  // 16 bars, about 36.6 s
constexpr double kWindSeconds = 12.0;
constexpr double kSeaSeconds = 16.0;
constexpr double kBirdsSeconds = 12.0;
constexpr double kEnginesSeconds = 10.0;

std::vector<float> MenuMusic();
std::vector<float> MissionMusic();
std::vector<float> Wind();
std::vector<float> Sea();
std::vector<float> Birds();
std::vector<float> Engines();

}  // namespace eng::soundtrack
