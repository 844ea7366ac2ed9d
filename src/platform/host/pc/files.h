// The file services of the emulated PC (DOS files, directory search, deleting
// and renaming) over a Linux directory tree.
// Paths are DOS paths: backslash separators, each component matched against
// the host directory's entries without regard to case, and an optional drive.
// The machine has one drive, C:.  Its root is a host directory (`root`, the
// host's "/" when running in a terminal); the current directory is a host
// directory under it (`cwd`, "." in a terminal: the process's own, wherever
// its folder is moved to while the program runs).
// "C:NAME" and "NAME" are relative to the current directory, "C:\NAME" and
// "\NAME" to the root; any other drive letter names a drive that is not there.
// Only names that fit 8.3 can be reached or listed: any other name could never
// be typed as a DOS path.  Names are listed in upper case, sorted by name.
// Where names differ only in letter case, the exact spelling is the one meant,
// otherwise the first of them in byte order.
//
// A file whose owner write bit is clear is read-only (DOS's attribute 0x01,
// whoever runs the program): it is not opened for writing, renamed onto or
// deleted.
// Only regular files are files here: a FIFO, a device, a socket or a
// directory under a DOS name cannot be opened, renamed onto or deleted, and
// nothing is opened before it is known not to block.  "wb" makes a new file
// exclusively and never through a link; a regular file under the name loses
// the name and is never written (it may be a hard link to a file elsewhere):
// the modules write every file under a temporary name and rename it into
// place.  The rename keeps the replaced file's permission bits, and a
// name that is a symbolic link has the file it points to replaced, in that
// file's folder, so the link stays.  A file made or emptied by "wb" and not
// yet renamed or deleted is unfinished: remove_unfinished() removes it when
// the program is ended by a signal.
//
// FileServices is the one door; its rooms are files.cpp (the handles),
// files_paths.cpp (DOS paths to host paths), files_names.cpp (the kept folder
// names), files_search.cpp (find first and next) and files_save.cpp (the
// files made for a save, the rename that puts them in place, deleting).
// FileFaults is where tests make the disk fail.
#ifndef HOST_PC_FILES_H
#define HOST_PC_FILES_H

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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
    // Writes that say they were done when they were not, as an emulator's
    // drive on a full host disk answers: every byte is reported written, but
    // past the first `lost_after` bytes (-1: never) nothing lands, and what
    // lands has the bits of `garbled` flipped.
    long lost_after = -1;
    uint8_t garbled = 0;
    // The folders' times never move, as on a file system whose clock ticks
    // too seldom to tell one change from the next: kept names are trusted
    // for their whole second whatever changed.
    bool coarse_times = false;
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

private:
    // A write under the lying faults: reported whole, landed as they say.
    uint16_t write_lying(int16_t handle, const void* buffer, uint16_t count);

    // A search in progress: the names that match, as a heap that gives them
    // smallest first.  An entry is looked at (stat) only when it is its turn
    // to be delivered, so a search costs one pass over the folder and one
    // look at each name the caller actually takes.
    struct Entry;
    using EntryList = std::deque<Entry>;
    struct Search {
        uint32_t serial = 0;
        std::string dir;
        uint8_t mask = 0;
        uint8_t dots = 0;  // "." (bit 0) and ".." (bit 1) still to come, first
        // The folder's names as they were read when the search began (kept
        // while it runs, even when the folder is read again), and the
        // numbers of those that match, as a heap.
        std::shared_ptr<const EntryList> entries;
        std::vector<uint32_t> heap;
    };
    static constexpr int kSearches = 16;
    static constexpr int kHandles = 20;

    // Whether the current directory lies in the drive, by the canonical
    // forms of both as they are now; those are given back when asked for.
    bool cwd_below_root(std::string* rootdir, std::string* here) const;

    // The 8.3 names a folder holds, for looking up path components and for
    // searches: a save looks up the same folder a couple of dozen times in a
    // row, and the file selector searches a folder twice (whether it exists,
    // then what it holds).  A folder is read again when anything was written
    // through these services since, or when a stat shows it is another
    // folder or its modification or change time moved, and a second after it
    // was read in any case.  Changes by other programs move the folder's
    // times (every entry made, removed or renamed does); where the file
    // system's times are coarse, a change in the same tick of its clock as
    // the one before may go unseen for that second.  So the names that a
    // "wb" open, a rename or a delete acts on are looked up in the folder as
    // it is then, never among kept ones: none of them acts on a spelling
    // that went away unseen while another now holds a file.  Only names that fit 8.3
    // are kept: no other name can be typed as a DOS path or listed.
    // An entry is kept as compactly as its 8.3 name allows: the name as the
    // folder holds it and its FCB form (the upper-case spelling is the
    // name's letters in upper case), in a deque that grows without copying.
    struct Entry {
        char name[13];   // as the folder holds it
        char fcb[11];
        unsigned char type;  // the folder's DT_* for it
        // The upper-case spelling, what a record gets.
        void shown(char out[13]) const;
    };
    struct Names {
        std::string dir;  // empty: slot unused
        uint64_t dev = 0, ino = 0;
        int64_t mtime_ns = 0, ctime_ns = 0;
        uint64_t read_at_ms = 0;
        std::shared_ptr<const EntryList> entries;
        // Open addressing on the upper-case name: entry number + 1, 0 free.
        std::vector<uint32_t> index;
        const Entry* find(const char* component) const;
    };
    static constexpr uint64_t kNamesMs = 1000;
    static constexpr int kNamesKept = 8;
    const Names* names_in(const std::string& dir) const;
    void forget_names() {
        for (Names& n : names_) n.dir.clear();
    }
    bool component_in(const std::string& dir, const std::string& component, std::string& entry) const;
    int16_t deliver(FindRecord* rec);
    // The heap's order of entry numbers: the first name on top.
    struct Later {
        const EntryList* entries;
        bool operator()(uint32_t a, uint32_t b) const;
    };
    bool is_root(const std::string& dir) const;  // the drive's root, whatever it is called
    // "wb": a descriptor of a file made new under the host path, or -1.
    int make_new(const std::string& host_path);
    void step(const char* name, const std::string& path) const {
        if (faults.at_step) faults.at_step(name, path);
    }

    mutable Names names_[kNamesKept];
    mutable int names_next_ = 0;
    Search searches_[kSearches];
    uint32_t next_serial_ = 1;
    int fds_[kHandles];
    std::string paths_[kHandles];  // the host path each handle was opened on
};

}  // namespace host

#endif
