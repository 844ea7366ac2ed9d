// Fuzzing the options file: opt_load on a file of any length and bytes (or
// on something that is not a file), and opt_save of what came back, with the
// disk failing at any step.
//
// Checked, for every input:
// - opt_load writes nothing past the record (AddressSanitizer: the record is
//   a heap block of exactly its size), takes the file's bytes up to the
//   record's size and leaves the rest of the record as it was; with no
//   file, or something other than a file under its name, it gives 0 and
//   leaves the record untouched; the file is never changed, no handle stays
//   open;
// - opt_save of the record gives 1 and a file of exactly the record, which
//   loads back the same; when the disk fails, or the file is read-only
//   (its owner write bit clear), it gives 0 and leaves the file that was
//   there as it was; either way no temporary file stays behind;
// - a hard link left under the temporary name, to a file outside the
//   folder, only loses that name: the file it names keeps its bytes.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "joystick/joystick.h"
#include "support/fresh_start.h"
#include "support/scripted_machine.h"

namespace {

// The worker's own folder (one entry on /dev/shm, named by its process id,
// as scripts/fuzz.sh sweeps them): the drive, and beside it, outside the
// drive, the file that a hard link under the temporary name leads to.
const std::string& worker_folder() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string p = std::string(base) + "/options_fuzz." + std::to_string(getpid());
        mkdir(p.c_str(), 0777);
        mkdir((p + "/drive").c_str(), 0777);
        return p;
    }();
    return path;
}

const std::string& folder() {
    static const std::string path = worker_folder() + "/drive";
    static struct Cleanup {
        ~Cleanup() {
            for (const char* name : {opt_file_name, opt_temp_name}) {
                std::string at = path + "/" + name;
                unlink(at.c_str());
                rmdir(at.c_str());
            }
            rmdir(path.c_str());
            unlink((worker_folder() + "/victim").c_str());
            rmdir(worker_folder().c_str());
        }
    } cleanup;
    return path;
}

// What is under a name: -1 nothing, 0 a regular file (bytes in `bytes`), 1
// anything else.
int look(const std::string& path, std::string& bytes) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return 1;
    bytes.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return 0;
}

void clear(const std::string& path) {
    unlink(path.c_str());
    rmdir(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string& dir = folder();
    const std::string file = dir + "/" + opt_file_name, temp = dir + "/" + opt_temp_name;
    clear(file);
    clear(temp);

    // The first byte: what is under the name, and how the disk fails on the
    // save or, where it does not fail, whether the file is read-only and a
    // hard link waits under the temporary name; the second fills the
    // record; the rest is the file.
    uint8_t how = data[0], fill = data[1];
    int fault = how >> 2 & 7;
    bool sound = fault == 0 || fault > 4;
    bool linked = sound && (how & 0x20), read_only = sound && (how & 0x40);
    const uint8_t* bytes = data + 2;
    size_t n = size - 2;
    int kind = how & 3;  // 0, 1 a file; 2 nothing; 3 a directory
    if (kind <= 1) {
        int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        CHECK(fd >= 0 && write(fd, bytes, n) == static_cast<ssize_t>(n));
        close(fd);
        if (read_only) CHECK(chmod(file.c_str(), 0444) == 0);
    } else if (kind == 3) {
        CHECK(mkdir(file.c_str(), 0777) == 0);
    }
    const std::string victim = worker_folder() + "/victim";
    static const char kVictim[] = "another file's bytes";
    if (linked) {
        unlink(victim.c_str());
        int fd = open(victim.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        CHECK(fd >= 0 && write(fd, kVictim, sizeof kVictim) == static_cast<ssize_t>(sizeof kVictim));
        close(fd);
        CHECK(link(victim.c_str(), temp.c_str()) == 0);
    }
    std::string before;
    int was = look(file, before);

    fresh_start();
    host::ScriptedMachine sm(dir);
    sm.recording = false;

    std::unique_ptr<OptionsRecord> rec(new OptionsRecord);
    uint8_t* raw = reinterpret_cast<uint8_t*>(rec.get());
    for (size_t i = 0; i < sizeof *rec; ++i) raw[i] = static_cast<uint8_t>(fill + i * 7);
    std::vector<uint8_t> start(raw, raw + sizeof *rec);

    int16_t loaded = opt_load(rec.get());
    CHECK(sm.pc().files.open_handles() == 0);
    std::string after;
    CHECK(look(file, after) == was);
    if (was == 0) CHECK(after == before);
    if (was == 0) {
        CHECK(loaded == 1);
        size_t got = n < sizeof *rec ? n : sizeof *rec;
        CHECK(memcmp(raw, bytes, got) == 0);
        CHECK(memcmp(raw + got, start.data() + got, sizeof *rec - got) == 0);
    } else {
        CHECK(loaded == 0);
        CHECK(memcmp(raw, start.data(), sizeof *rec) == 0);
    }

    // Saved back, with the disk failing at one step or none.
    host::FileFaults& faults = sm.pc().files.faults;
    switch (fault) {
    case 1: faults.fail_create = true; break;
    case 2: faults.write_budget = (how >> 5) * 70; break;
    case 3: faults.fail_close = true; break;
    case 4: faults.fail_rename = true; break;
    default: break;
    }
    bool failing = faults.fail_create || faults.write_budget >= 0 || faults.fail_close || faults.fail_rename;
    int16_t saved = opt_save(rec.get());
    CHECK(sm.pc().files.open_handles() == 0);
    std::string none;
    CHECK(look(temp, none) == -1);
    if (linked) {
        std::string kept;
        CHECK(look(victim, kept) == 0 && kept == std::string(kVictim, sizeof kVictim));
    }
    bool refused = read_only && was == 0;
    std::string now;
    int is = look(file, now);
    if (saved == 1) {
        CHECK(!refused);
        CHECK(is == 0);
        CHECK(now.size() == sizeof *rec && memcmp(now.data(), raw, sizeof *rec) == 0);
        faults = host::FileFaults();
        std::unique_ptr<OptionsRecord> again(new OptionsRecord);
        memset(again.get(), 0x5A, sizeof *again);
        CHECK(opt_load(again.get()) == 1);
        CHECK(memcmp(again.get(), raw, sizeof *rec) == 0);
    } else {
        CHECK(saved == 0);
        // Only a failing disk, a directory in the way or a read-only file
        // stops a save.
        CHECK(failing || was == 1 || refused);
        CHECK(is == was);
        if (was == 0) CHECK(now == before);
    }
    return 0;
}
