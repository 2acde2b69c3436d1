// Small component classes the scene tests build from files: one with a field
// of every kind the loader fills, one plain target, one with every form of
// reference. Registered in SceneTestComponents.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace scenetest {

struct Asset {
  static constexpr const char* kAssetKind = "SceneTestAsset";
  std::string json;  // the text the loader was handed
};

class SceneTestTarget : public eng::Component {
 public:
  int value = 0;
  static int awakes;
  void Awake() override { ++awakes; }
  static void Reflect(eng::ClassBuilder<SceneTestTarget>& b);
};

class SceneTestAll : public eng::Component {
 public:
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  eng::Vector2 v2;
  eng::Vector3 v3;
  eng::Quaternion q;
  eng::Color c3, c4;
  std::vector<int> ints;
  std::vector<float> floats;
  std::vector<std::string> strs;
  std::vector<eng::Vector2> v2s;
  std::vector<eng::Vector3> v3s;
  std::vector<eng::Color> colors;
  std::vector<eng::Quaternion> quats;
  std::shared_ptr<Asset> asset;
  std::vector<std::shared_ptr<Asset>> assets;
  std::string custom;
  eng::Ref<SceneTestAll> self;
  eng::Ref<SceneTestTarget> target;
  std::vector<eng::Ref<SceneTestTarget>> targets;
  std::vector<eng::Ref<eng::GameObject>> objs;
  eng::Ref<eng::Transform> tr;
  static void Reflect(eng::ClassBuilder<SceneTestAll>& b);
};

class SceneTestRefs : public eng::Component {
 public:
  eng::Ref<eng::GameObject> absolute, down, up, sibling, byId, tmpl, tmplChild;
  eng::Ref<SceneTestTarget> picked, convert;
  eng::Ref<eng::Transform> transformPick;
  std::vector<eng::Ref<eng::GameObject>> list;
  static void Reflect(eng::ClassBuilder<SceneTestRefs>& b);
};

}  // namespace scenetest
