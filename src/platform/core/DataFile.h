// Reading the game's data files (scenes, the build list, input scripts, the
// store) without trusting what sits at their paths: the kind of entry is
// looked at before it is opened and opening never blocks, so a folder, a
// named pipe or a device where a file belongs is refused with its own
// message instead of stalling or misleading the game.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

enum class DataFileState { Ok, Missing, Refused };

class DataFile {
 public:
  DataFile() = default;
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Opens `path` for reading when it is a regular file (links are followed).
  // Missing: nothing there. Refused: `why` says what is wrong ("is a folder,
  // not a file", "cannot open: Permission denied"); `device` tells a device
  // node, which callers must never move or write over.
  DataFileState Open(const std::string& path, std::string& why, bool* device = nullptr);
  // The rest of the file; false (with `why`) on a read error or when it is
  // larger than `maxBytes`.
  bool ReadAll(std::string& out, std::string& why, std::size_t maxBytes);
  // The next line without its "\n" (and "\r"); false at the end, or on an
  // error with `why` set. A line longer than `maxLength` is an error, so
  // memory stays bounded whatever the file holds.
  bool ReadLine(std::string& line, std::size_t maxLength, std::string& why);

 private:
  bool Fill(std::string& why);

  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

// What is at `path` itself, a final link not followed: "" for a regular
// file or nothing at all, else "a symbolic link", "a folder", "a named
// pipe"... (for a writer that must not replace such a thing).
std::string SpecialEntryAt(const std::string& path);

// Open and ReadAll in one.
DataFileState ReadDataFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes,
                           bool* device = nullptr);

// Guards every walk over parsed JSON (ours recurse, and so does printing a
// value): "" when brackets nest at most `maxDepth` deep, else where and why
// ("line 12: nested deeper than 600 levels"). Strings are skipped, so
// brackets inside them do not count.
std::string CheckJsonNesting(const std::string& text, int maxDepth);

}  // namespace eng
