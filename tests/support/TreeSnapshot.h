#pragma once
// What a folder tree holds, down to each entry's inode, times and bytes, so that a test can tell
// whether anything in it was made, replaced, changed or removed. Header only: the fuzzers, built
// apart from the tests, take it too.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

// Relative path -> a description of the entry; symbolic links are described, never followed.
// The folder `skip` (with everything in it) is left out.
inline std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root,
                                                       const std::filesystem::path& skip = {}) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path path = it->path();
        if (!skip.empty() && path == skip) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        std::ostringstream entry;
        entry << std::oct << st.st_mode << std::dec << ' ' << st.st_ino << ' ' << st.st_nlink << ' ' << st.st_size
              << ' ' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << ' ' << st.st_ctim.tv_sec << '.'
              << st.st_ctim.tv_nsec;
        if (S_ISREG(st.st_mode)) {
            std::ifstream file(path, std::ios::binary);
            entry << ' ' << std::string(std::istreambuf_iterator<char>(file), {});
        } else if (S_ISLNK(st.st_mode)) {
            entry << " -> " << fs::read_symlink(path, error).string();
        }
        tree[fs::relative(path, root).string()] = entry.str();
    }
    if (error) tree["<unreadable>"] = error.message();
    return tree;
}
