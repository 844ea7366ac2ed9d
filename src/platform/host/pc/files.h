// The file services of the emulated PC (DOS files, directory search, deleting
// and renaming) over a Linux directory tree.
// Paths are DOS paths: backslash separators, each component matched against
// the host directory's entries without regard to case, and an optional drive.
// The machine has one drive, C:.  Its root is a host directory (`root`, the
// host's "/" when running in a terminal); the current directory is a host
// directory under it (`cwd`, the directory the program was started in).
// "C:NAME" and "NAME" are relative to the current directory, "C:\NAME" and
// "\NAME" to the root; any other drive letter names a drive that is not there.
// Only names that fit 8.3 can be reached or listed: any other name could never
// be typed as a DOS path.  Names are listed in upper case, sorted by name.
// Where names differ only in letter case, the exact spelling is the one meant,
// otherwise the first of them in byte order.
//
// Only regular files are files here: a FIFO, a device, a socket or a
// directory under a DOS name cannot be opened, renamed onto or deleted, and
// nothing is opened before it is known not to block.  "wb" makes a new file
// exclusively and never through a link (or empties a regular file that is
// there): the modules write every file under a temporary name and rename it
// into place.  The rename keeps the replaced file's permission bits, and a
// name that is a symbolic link has the file it points to replaced, in that
// file's folder, so the link stays.  A file made by "wb" and not yet renamed
// or deleted is unfinished: remove_unfinished() removes it when the program
// is ended by a signal.
#ifndef HOST_PC_FILES_H
#define HOST_PC_FILES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace host {

// Swappable failures for tests of what the modules do when the disk does.
struct FileFaults {
    long write_budget = -1;     // bytes that can still be written; -1 no limit
    bool fail_create = false;   // every "wb" open fails
    bool fail_rename = false;   // every rename fails
    bool fail_close = false;    // every close reports an error
    bool fail_delete = false;   // every delete fails
    // Called at each step of a write, after the step's own work ("create",
    // "write", "close") or just before it ("rename"), with the host path.
    std::function<void(const char* step, const std::string& path)> at_step;
};

class FileServices {
public:
    FileServices();
    ~FileServices();

    std::string root = "/";  // host directory standing for C:\ .
    std::string cwd = ".";   // host directory that is the current directory
    FileFaults faults;

    // The host path a DOS path names.  With `may_be_missing` the last
    // component need not exist (a file about to be created) and is then used
    // as given.  False when the path cannot name anything.
    bool resolve(const char* dos_path, std::string& host_path, bool may_be_missing) const;

    int16_t find_first(const char* pattern, FindRecord* rec, uint8_t mask);
    int16_t find_next(FindRecord* rec);
    int16_t delete_file(const char* path);

    int16_t open(const char* path, const char* mode);
    uint16_t read(int16_t handle, void* buffer, uint16_t count);
    uint16_t write(int16_t handle, const void* buffer, uint16_t count);
    int16_t close(int16_t handle);
    int16_t rename(const char* from, const char* to);
    int open_handles() const;
    void close_all();

    // Removes the files made by "wb" that were neither renamed nor deleted.
    // Async-signal-safe: for the handlers of the signals that end the program.
    static void remove_unfinished();

    // Whether a name fits 8.3 with only characters DOS allows in names.
    static bool valid_name(const std::string& name);
    // DOS wildcard match of a name against a pattern's last component.
    static bool wildcard_match(const std::string& pattern, const std::string& name);

private:
    struct Search {
        uint32_t serial = 0;
        std::vector<FindRecord> found;
        std::size_t next = 0;
    };
    static constexpr int kSearches = 16;
    static constexpr int kHandles = 20;

    bool component_in(const std::string& dir, const std::string& component, std::string& entry) const;
    int16_t deliver(FindRecord* rec);
    void step(const char* name, const std::string& path) const {
        if (faults.at_step) faults.at_step(name, path);
    }

    Search searches_[kSearches];
    uint32_t next_serial_ = 1;
    int fds_[kHandles];
    std::string paths_[kHandles];  // the host path each handle was opened on
};

}  // namespace host

#endif
