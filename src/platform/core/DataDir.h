// DataDir: the data folder kept to its owner, and the lock that keeps a second game out of it.
#pragma once
#include <string>

namespace engine {

// Takes group and other access away from the folder and the files directly in it; never grants
// any, so a store the player made read-only stays read-only. Failures are logged, not fatal.
void RestrictToOwner(const std::string& dir);

// An advisory lock on <dir>/spokes.lock, held while this object lives. The kernel drops it
// when the process ends, however it ends, so it can never be left behind.
class DataDirLock {
public:
    enum class Status { Held, InUse, Unavailable };
    static constexpr const char* kFileName = "spokes.lock";

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // InUse: another process holds it (holderPid, 0 when it cannot be told).
    // Unavailable: no lock could be taken at all (error says why), say in a read-only folder.
    Status Acquire(const std::string& dir);
    void Release();

    int holderPid() const { return holderPid_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    int holderPid_ = 0;
    std::string error_;
};

} // namespace engine
