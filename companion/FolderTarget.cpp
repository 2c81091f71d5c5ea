/*
 * Creates a file strictly inside a folder by walking the relative name one part at a time from a
 * descriptor of the folder's real path. Each folder is opened with openat relative to the one
 * before it, without following links. The last part is created anew, and the created file's kernel
 * path is then checked against the real folder path. The file is removed if it lies outside.
 * Descriptor closes whichever descriptor is current on every early return.
 */
#include "companion/FolderTarget.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "companion/EntryName.h"

namespace {

// Closes the descriptor it holds when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

bool IsDotDot(const std::string& part) { return ::IsDotDot(part.data(), part.data() + part.size()); }

bool NamesTheSameFolder(const std::string& part) { return ::NamesTheSameFolder(part.data(), part.data() + part.size()); }

// The folder part inside the opened folder, made when it is missing; never a link.
int OpenOrMakeFolder(int parent, const std::string& part) {
  // EEXIST lets an existing folder be reused. O_NOFOLLOW with O_DIRECTORY then makes openat fail
  // when the part is a link or not a folder.
  if (mkdirat(parent, part.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A new file in the opened folder, after removing whatever other than a folder stands there.
int CreateFileAnew(int parent, const std::string& name) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW stats a link itself, so a link at the name is unlinked rather than
  // followed. O_EXCL below fails if anything reappears there before the open.
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode) || unlinkat(parent, name.c_str(), 0) != 0) return -1;
  } else if (errno != ENOENT) {
    return -1;
  }
  return openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The real path of an open file, as the kernel knows it.
bool RealPathOf(int fd, std::string& path) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buffer[PATH_MAX];
  const ssize_t length = readlink(link, buffer, sizeof buffer);
  // readlink adds no terminator, and a length that fills the buffer may have been cut short, so it
  // is refused.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  path.assign(buffer, static_cast<size_t>(length));
  return true;
}

bool LiesInside(const std::string& path, const std::string& folder) {
  // The trailing '/' keeps "/data/ab" from counting as inside "/data/a". The size test excludes
  // the folder itself.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int CreateFileInside(const char* folder, const char* relativeName) {
  if (!folder || !*folder || !relativeName || IsNameSeparator(*relativeName)) return -1;
  char* resolved = realpath(folder, nullptr);
  if (!resolved) return -1;
  const std::string realFolder = resolved;
  std::free(resolved);
  Descriptor current(open(realFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (current.Get() < 0) return -1;
  std::string part;
  for (const char* p = relativeName;; ++p) {
    if (*p != '\0' && !IsNameSeparator(*p)) {
      part += *p;
      continue;
    }
    if (*p == '\0') break;
    if (IsDotDot(part)) return -1;
    if (!NamesTheSameFolder(part)) {
      const int next = OpenOrMakeFolder(current.Get(), part);
      if (next < 0) return -1;
      current.Reset(next);
    }
    part.clear();
  }
  if (IsDotDot(part) || NamesTheSameFolder(part)) return -1;
  Descriptor file(CreateFileAnew(current.Get(), part));
  if (file.Get() < 0) return -1;
  std::string written;
  if (!RealPathOf(file.Get(), written) || !LiesInside(written, realFolder)) {
    unlinkat(current.Get(), part.c_str(), 0);
    return -1;
  }
  return file.Release();
}
