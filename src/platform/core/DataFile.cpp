// Plain POSIX reads: stat before open, O_NONBLOCK so a FIFO swapped in
// between the two still cannot block, and fstat after open to be sure of
// what was opened.
#include "platform/core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace eng {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

bool Regular(mode_t mode, std::string& why, bool* device) {
  if (S_ISREG(mode)) return true;
  if (device) *device = S_ISCHR(mode) || S_ISBLK(mode);
  why = "is " + KindOf(mode) + ", not a file";
  return false;
}

}  // namespace

DataFile::~DataFile() {
  if (fd_ >= 0) close(fd_);
}

DataFileState DataFile::Open(const std::string& path, std::string& why, bool* device) {
  if (device) *device = false;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // ENOTDIR: a parent is not a folder, so there is no file either.
    if (errno == ENOENT || errno == ENOTDIR) return DataFileState::Missing;
    why = std::string("cannot open: ") + std::strerror(errno);
    return DataFileState::Refused;
  }
  // A device is not even opened: opening some has effects of its own.
  if (!Regular(st.st_mode, why, device)) return DataFileState::Refused;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return DataFileState::Missing;
    why = std::string("cannot open: ") + std::strerror(errno);
    return DataFileState::Refused;
  }
  if (fstat(fd, &st) != 0 || !Regular(st.st_mode, why, device)) {
    if (why.empty()) why = std::string("cannot open: ") + std::strerror(errno);
    close(fd);
    return DataFileState::Refused;
  }
  fd_ = fd;
  return DataFileState::Ok;
}

bool DataFile::Fill(std::string& why) {
  if (eof_) return false;
  char chunk[16384];
  for (;;) {
    ssize_t n = read(fd_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot read: ") + std::strerror(errno);
      eof_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buf_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

bool DataFile::ReadAll(std::string& out, std::string& why, std::size_t maxBytes) {
  why.clear();
  if (fd_ < 0) {
    why = "not open";
    return false;
  }
  // Read straight into one buffer of the file's size (a byte over, to see
  // the end) and hand it over: scene files are megabytes, and growing and
  // copying chunks touched three times their size in fresh memory. A file
  // that grows meanwhile still reads whole, the buffer growing as it must.
  // An empty `out` lends its storage: a caller reading file after file into
  // one string touches fresh memory only for the largest.
  const bool borrowed = pos_ == 0 && buf_.empty() && out.empty();
  if (borrowed) buf_.swap(out);
  auto fail = [&] {
    if (borrowed) {
      buf_.clear();
      buf_.swap(out);
    }
    return false;
  };
  struct stat st {};
  std::size_t expected = 0;  // bytes still to come, when the file says
  if (!eof_ && fstat(fd_, &st) == 0 && st.st_size > 0 && static_cast<std::size_t>(st.st_size) <= maxBytes) {
    expected = static_cast<std::size_t>(st.st_size) - std::min(static_cast<std::size_t>(st.st_size), buf_.size() - pos_);
    buf_.reserve(buf_.size() + expected + 1);
  }
  while (!eof_) {
    const std::size_t have = buf_.size();
    if (have - pos_ > maxBytes) {
      why = "is larger than " + std::to_string(maxBytes) + " bytes";
      return fail();
    }
    // Never more than one byte past the limit in memory.
    const std::size_t left = maxBytes - (have - pos_);
    // What the file said is left and a byte to see the end, else a chunk
    // (of the spare room, if any, so the buffer does not move): a borrowed
    // buffer's spare room is not zeroed for nothing.
    const std::size_t spare = buf_.capacity() - have;
    const std::size_t want = expected > 0 ? expected + 1 : spare > 0 ? std::min<std::size_t>(spare, 16384) : 16384;
    expected = 0;
    const std::size_t room = std::min(want, left == std::numeric_limits<std::size_t>::max() ? left : left + 1);
    buf_.resize(have + room);
    ssize_t n;
    do n = read(fd_, &buf_[have], room);
    while (n < 0 && errno == EINTR);
    buf_.resize(have + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0) {
      why = std::string("cannot read: ") + std::strerror(errno);
      eof_ = true;
      return fail();
    }
    if (n == 0) eof_ = true;
  }
  if (buf_.size() - pos_ > maxBytes) {
    why = "is larger than " + std::to_string(maxBytes) + " bytes";
    return fail();
  }
  if (pos_ == 0) out.swap(buf_);
  else out.assign(buf_, pos_, std::string::npos);
  buf_.clear();
  pos_ = 0;
  return true;
}

bool DataFile::ReadLine(std::string& line, std::size_t maxLength, std::string& why) {
  why.clear();
  if (fd_ < 0) return false;
  for (;;) {
    const size_t nl = buf_.find('\n', pos_);
    const size_t end = nl == std::string::npos ? buf_.size() : nl;
    if (end - pos_ > maxLength) {
      why = "line longer than " + std::to_string(maxLength) + " bytes";
      return false;
    }
    if (nl != std::string::npos || (eof_ && pos_ < buf_.size())) {
      line.assign(buf_, pos_, end - pos_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos_ = nl == std::string::npos ? buf_.size() : nl + 1;
      return true;
    }
    if (eof_) return false;
    // Keep only the unread tail, so the buffer never holds more than one
    // line and a chunk.
    buf_.erase(0, pos_);
    pos_ = 0;
    if (!Fill(why) && !why.empty()) return false;
  }
}

std::string SpecialEntryAt(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  return KindOf(st.st_mode);
}

DataFileState ReadDataFile(const std::string& path, std::string& out, std::string& why, std::size_t maxBytes,
                           bool* device) {
  DataFile f;
  DataFileState s = f.Open(path, why, device);
  if (s != DataFileState::Ok) return s;
  return f.ReadAll(out, why, maxBytes) ? DataFileState::Ok : DataFileState::Refused;
}

namespace {
// The line of `text[end]` as the scan below sees it: a character escaped
// inside a string is stepped over, so it never counts as a line break.
int LineAt(const std::string& text, size_t end) {
  int line = 1;
  bool inString = false;
  for (size_t i = 0; i < end && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++line;
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    }
  }
  return line;
}
}  // namespace

std::string CheckJsonNesting(const std::string& text, int maxDepth) {
  // Every scene file passes here before parsing, so the common case does
  // no line counting; the line is found again only for the message.
  const char* p = text.data();
  const size_t n = text.size();
  int depth = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = p[i];
    if (c == '"') {
      for (++i; i < n && p[i] != '"'; ++i)
        if (p[i] == '\\') ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        return "line " + std::to_string(LineAt(text, i)) + ": nested deeper than " + std::to_string(maxDepth) + " levels";
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return "";
}

}  // namespace eng
