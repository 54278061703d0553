// DataDir: owner-only permissions and an open-file-description lock on <dir>/spokes.lock.
#include "platform/core/DataDir.h"

#include "platform/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

namespace engine {
namespace {

constexpr std::string_view kTag = "data";

std::string ErrnoText() { return std::strerror(errno); }

// Opened without following links, so a link in the folder never gets its target changed.
void StripGroupAndOther(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && (st.st_mode & 077) != 0) {
        if (::fchmod(fd, st.st_mode & 07700) != 0)
            Log::Warning(kTag, "cannot make " + path + " private: " + ErrnoText());
    }
    ::close(fd);
}

// The pid the holder wrote into the lock file; 0 when there is none yet.
int PidInFile(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < (1L << 30) ? static_cast<int>(pid) : 0;
}

struct flock WholeFile() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock; // l_start 0, l_len 0: the whole file
}

} // namespace

void RestrictToOwner(const std::string& dir) {
    StripGroupAndOther(dir);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) StripGroupAndOther(entry.path().string());
    }
}

DataDirLock::~DataDirLock() { Release(); }

DataDirLock::Status DataDirLock::Acquire(const std::string& dir) {
    Release();
    holderPid_ = 0;
    error_.clear();
    const std::string path = dir + "/" + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = "cannot open " + path + ": " + ErrnoText();
        return Status::Unavailable;
    }
    // Open-file-description locks: they conflict even within one process, and closing some other
    // descriptor of the file does not drop them as it would a classic record lock.
    struct flock lock = WholeFile();
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EAGAIN || err == EACCES) {
            // The holder writes its pid just after locking; give it that moment.
            for (int i = 0; i < 20 && (holderPid_ = PidInFile(fd)) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            error_ = "cannot lock " + path + ": " + std::strerror(err);
        }
        ::close(fd);
        return err == EAGAIN || err == EACCES ? Status::InUse : Status::Unavailable;
    }
    fd_ = fd;
    // For whoever finds the folder taken: which process has it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
        Log::Warning(kTag, "cannot write the pid into " + path + ": " + ErrnoText());
    return Status::Held;
}

void DataDirLock::Release() {
    if (fd_ < 0) return;
    // A stale pid would only be a wrong hint; the lock itself goes with the close either way.
    [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

} // namespace engine
