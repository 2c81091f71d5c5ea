/*
 * Scoped objects that make file writes fail while they live: they drop the thread's
 * permission-override capabilities, clear write bits on a path, lower the file-size limit, or
 * mount a size-limited tmpfs. Each destructor undoes what its constructor changed.
 */
#include "tests/support/FileRefusals.h"

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

namespace {

// Both capabilities number below 32, so their bits lie in the first of the two 32-bit capability
// words.
constexpr std::uint32_t PermissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool ThreadCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // A version 3 header with pid 0 addresses the calling thread alone, which is why the drop
    // holds only for that thread.
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetThreadCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ObeyFilePermissions::ObeyFilePermissions() {
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // Does nothing when neither capability is in effect. Only the effective set changes, so the
    // permitted set still lets the destructor restore the saved words.
    if (!ThreadCapabilities(data) || !(data[0].effective & PermissionOverrides)) return;
    effective_ = {data[0].effective, data[1].effective};
    data[0].effective &= ~PermissionOverrides;
    dropped_ = SetThreadCapabilities(data);
}

ObeyFilePermissions::~ObeyFilePermissions() {
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (!dropped_ || !ThreadCapabilities(data)) return;
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    SetThreadCapabilities(data);
}

ReadOnlyPath::ReadOnlyPath(std::filesystem::path path)
    : path_(std::move(path)), previous_(std::filesystem::status(path_).permissions()) {
    using std::filesystem::perms;
    std::filesystem::permissions(path_, previous_ & ~(perms::owner_write | perms::group_write | perms::others_write));
}

ReadOnlyPath::~ReadOnlyPath() {
    std::error_code ignored;
    std::filesystem::permissions(path_, previous_, ignored);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // Ignoring SIGXFSZ first makes a write past the limit fail with EFBIG instead of ending the
    // process; only the soft limit is lowered.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

SmallFileSystem::SmallFileSystem(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH unmounts even while files inside are still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}
