// Finding the assets folder and reading files through SDL_RWops. The folder
// is looked for from where the game's own code was loaded, so a copied or
// installed build finds its data wherever it lies and no build path is baked
// into the binary.
#include "platform/core/Assets.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

std::mutex g_mutex;
std::string g_override;
std::string g_found;
bool g_searched = false;

bool HoldsAssets(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "scenes" / "build.json", ec);
}

std::string Search() {
  std::string folder = BinaryFolder();
  if (!folder.empty()) {
    std::string found = FindAssetsDirFrom(folder);
    if (!found.empty()) return found;
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? std::string("assets") : (cwd / "assets").string();
}

}  // namespace

std::string FindAssetsDirFrom(const std::string& binaryFolder) {
  std::error_code ec;
  fs::path dir = fs::weakly_canonical(fs::absolute(binaryFolder, ec), ec);
  if (ec || dir.empty()) return "";
  for (fs::path up = dir; !up.empty(); up = up.parent_path()) {
    if (HoldsAssets(up / "assets")) return (up / "assets").string();
    if (HoldsAssets(up / "share" / "game" / "assets")) return (up / "share" / "game" / "assets").string();
    if (up == up.root_path()) break;
  }
  return "";
}

std::string BinaryFolder() {
  Dl_info info{};
  std::error_code ec;
  // dladdr names the shared library this function lives in; for code linked
  // into the executable it gives no usable name, and /proc/self/exe does.
  if (dladdr(reinterpret_cast<void*>(&BinaryFolder), &info) != 0 && info.dli_fname && info.dli_fname[0]) {
    fs::path self = fs::weakly_canonical(fs::absolute(info.dli_fname, ec), ec);
    if (!ec && fs::is_regular_file(self, ec) && self.filename().string().find(".so") != std::string::npos)
      return self.parent_path().string();
  }
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string AssetsDir() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_override.empty()) return g_override;
  if (const char* env = std::getenv("GAME_ASSETS"); env && *env) return env;
#ifdef __ANDROID__
  return "";
#else
  if (!g_searched) {
    g_searched = true;
    g_found = Search();
  }
  return g_found;
#endif
}

void SetAssetsDir(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_override = dir;
}

std::string AssetPath(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  const std::string root = AssetsDir();
  if (root.empty()) return relative;
  return root.back() == '/' ? root + relative : root + "/" + relative;
}

DataFileState ReadAsset(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes) {
  const std::string full = AssetPath(path);
#ifdef __ANDROID__
  // Relative paths name files inside the APK, which only SDL can open.
  if (full.empty() || full[0] != '/') {
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) {
      why = std::string("cannot open: ") + SDL_GetError();
      return DataFileState::Refused;
    }
    out.clear();
    char buf[64 * 1024];
    size_t n = 0;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0 && out.size() <= maxBytes) out.append(buf, n);
    SDL_RWclose(rw);
    if (out.size() > maxBytes) {
      why = "is larger than " + std::to_string(maxBytes) + " bytes";
      return DataFileState::Refused;
    }
    return DataFileState::Ok;
  }
#endif
  return ReadDataFile(full, out, why, maxBytes);
}

bool ReadAssetFile(const std::string& path, std::string& out, std::string& error) {
  std::string why;
  switch (ReadAsset(path, out, why)) {
    case DataFileState::Ok: return true;
    case DataFileState::Missing: why = "no such file"; break;
    case DataFileState::Refused: break;
  }
  error = Printable("cannot read " + AssetPath(path) + ": " + why);
  return false;
}

}  // namespace eng
