#pragma once

#include "support/FaultShim.h"
#include "support/Process.h"
#include "support/Snapshot.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

// Real faults for the tests: a small or inode-starved tmpfs (ENOSPC), a read-only
// bind mount (EROFS), dropped DAC capabilities (EACCES even for root), and a shim
// preloaded into a child process that fails writes or closes (ENOSPC, EIO). Mounts
// are made in a private mount namespace of the test process, so nobody else sees
// them; each test runs in a process of its own under ctest.
namespace vernisel::test {

// Every fault maker gives an empty text when the fault is in place, otherwise the
// reason it cannot be had here (no mount rights, no capabilities, no room).
using SkipReason = std::string;

// Mounts a tmpfs on dir with the mount options, e.g. "size=64k" or "nr_inodes=8".
SkipReason MountTmpfs(const std::string& dir, const std::string& options);
// Changes the options of a tmpfs mounted by MountTmpfs, e.g. "size=4m" to make room.
SkipReason RemountTmpfs(const std::string& dir, const std::string& options);
// Puts a read-only bind mount of dir over dir itself.
SkipReason MakeReadOnly(const std::string& dir);
// Undoes every mount made above, newest first.
void UnmountAll();

// Takes CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH out of the effective set of the
// calling thread, so that file modes bind root too; they stay permitted and come
// back with RestoreDacCapabilities(). Nothing to do for a user without them.
SkipReason DropDacCapabilities();
void RestoreDacCapabilities();

// Fills the file system that holds path by writing a file there until it reports
// ENOSPC; returns the bytes written (a multiple of the page size on tmpfs).
std::uint64_t FillDisk(const std::string& path);
// Free bytes for an unprivileged writer on the file system that holds path.
std::uint64_t FreeBytes(const std::string& path);

// Ends the whole test process with a message when it is still running after the
// given time: a hang (a FIFO opened for reading blocks forever) then fails the test
// instead of blocking the run. The timeout guards; it measures nothing.
class Watchdog {
public:
    explicit Watchdog(unsigned seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// One run of the builder driver in a child process.
struct DriverRun {
    int exitCode = -1; // -1 when it did not exit normally
    std::string output;
};
// Runs the driver with args; env entries ("NAME=value") are added to this process's
// environment. With shim set the fault shim is preloaded (FaultShim.h).
DriverRun RunDriver(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    bool shim);

// A run of the driver that the test watches as it works (its standard output) and may
// end with a signal at any moment. Started like RunDriver.
class DriverProcess : public ChildProcess {
public:
    DriverProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                  bool shim);
};

// A program found on the search path or in /usr/sbin and /sbin, run to its end with
// its output discarded; its exit code, or -1 when it could not be started or was
// ended by a signal.
int RunProgram(const std::vector<std::string>& argv);

// Makes an ext4 file system with mkfs.ext4's default options in a new file image of
// the given size (sparse).
SkipReason MakeExt4Image(const std::string& image, std::uint64_t bytes);
// Mounts the ext4 file system in image on dir through a free loop device (released
// again when it is unmounted); options as for mount -o, e.g. "commit=1".
SkipReason MountExt4Image(const std::string& image, const std::string& dir,
                          const std::string& options);
// The same for another file system type ("ext4", "btrfs"), made by mkfs.<type> with its
// defaults.
SkipReason MakeDiskImage(const std::string& image, std::uint64_t bytes, const std::string& type);
SkipReason MountDiskImage(const std::string& image, const std::string& dir, const std::string& type,
                          const std::string& options);
// Shows the files of dir at view through bindfs, a FUSE file system (Debian package
// bindfs), run by this process until UnmountAll; the reason when FUSE or bindfs is
// missing.
SkipReason MountFuseView(const std::string& dir, const std::string& view);
// Writes everything of the file system that holds path to its disk (syncfs).
void SyncFileSystem(const std::string& path);

// Bytes that differ from file to file and from position to position, so that a
// shifted, truncated or mixed-up copy cannot pass for the original.
std::string Photo(const std::string& name, std::size_t size);
// The bytes the builder writes for a start page and for image page k of n.
std::string StartPageBytes(const std::string& count, bool pictures);
std::string PageBytes(std::int32_t k, std::int32_t n);
// How got differs from want, for a failure message: "whole", or its size and the
// first byte that differs.
std::string Difference(const std::string& got, const std::string& want);

// The file's inode number, or 0 when it does not exist.
std::uint64_t InodeOf(const std::string& path);

// A fixture for fault tests: a fresh folder (TempDirTest) and, before it is removed,
// every mount undone and the capabilities restored.
class FaultTest : public TempDirTest {
protected:
    ~FaultTest() override;

    // Makes the folder At(relative) and returns its path.
    std::string Folder(const std::string& relative) const;
};

} // namespace vernisel::test

// Skips the running test, with the reason printed, when a fault maker could not set
// its fault up.
#define VERNISEL_REQUIRE_FAULT(maker)                                                              \
    do {                                                                                           \
        const ::vernisel::test::SkipReason vernisel_reason_ = (maker);                             \
        if (!vernisel_reason_.empty())                                                             \
            GTEST_SKIP() << "fault not available: " << vernisel_reason_;                           \
    } while (false)
