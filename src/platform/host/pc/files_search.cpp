// The directory search: find first and find next over the kept names of a
// folder, the names that match a pattern delivered smallest first.
#include "platform/host/pc/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/host/pc/files_internal.h"

namespace host {

using files_detail::read_only;

namespace {

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The 11-character FCB form of a search pattern: base padded to 8, extension
// to 3; '*' fills the rest of its part with '?'.
std::string fcb_form(const std::string& s) {
    std::string out(11, ' ');
    std::size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto put = [&out](const std::string& part, std::size_t at, std::size_t width) {
        for (std::size_t i = 0, j = 0; i < part.size() && j < width; ++i) {
            if (part[i] == '*') {
                while (j < width) out[at + j++] = '?';
                break;
            }
            out[at + j++] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
        }
    };
    put(base, 0, 8);
    put(ext, 8, 3);
    return out;
}

uint8_t attributes_of(const struct stat& st) {
    uint8_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= FA_DIRECTORY;
    else a |= FA_ARCHIVE;
    if (read_only(st)) a |= FA_READONLY;
    return a;
}

void stamp(FindRecord& r, const struct stat& st) {
    struct tm t;
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    int year = t.tm_year + 1900 - 1980;
    if (year < 0) year = 0;
    if (year > 127) year = 127;
    r.date = static_cast<uint16_t>(year << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    r.time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    r.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
}

// Names in the order a search gives them: by their upper-case spelling,
// then as the folder holds them.
int compare_names(const char* a, const char* b) {
    for (const char *x = a, *y = b;; ++x, ++y) {
        unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*x)));
        unsigned char v = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(*y)));
        if (u != v) return u < v ? -1 : 1;
        if (u == '\0') break;
    }
    return std::strcmp(a, b);
}

}  // namespace

bool FileServices::is_root(const std::string& dir) const {
    struct stat a, b;
    return stat(dir.c_str(), &a) == 0 && stat(root.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The heap's order: the entry that comes later is the lesser, so that the
// heap gives the first name first.
bool FileServices::Later::operator()(uint32_t a, uint32_t b) const {
    return compare_names((*entries)[a].name, (*entries)[b].name) > 0;
}

int16_t FileServices::find_first(const char* pattern, FindRecord* rec, uint8_t mask) {
    std::memset(rec, 0, sizeof *rec);
    std::string p = pattern ? pattern : "";
    std::size_t cut = p.find_last_of("\\:");
    std::string dir_part = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? p : p.substr(cut + 1);
    if (wild.empty()) return -1;
    std::string dir;
    if (!resolve(dir_part.empty() ? "." : dir_part.c_str(), dir, false)) return -1;
    const Names* l = names_in(dir);
    if (l == nullptr) return -1;

    int slot = static_cast<int>(next_serial_ % kSearches);
    Search& s = searches_[slot];
    s.serial = next_serial_++;
    s.dir = dir;
    s.mask = mask;
    s.heap.clear();
    s.entries = l->entries;
    // Entries are weeded out by what the name and the folder's type for it
    // tell before anything is looked at; only a heap of their numbers is
    // built, nothing is sorted or copied.
    const std::string want = fcb_form(wild);
    bool dirs = (mask & FA_DIRECTORY) != 0;
    const EntryList& entries = *s.entries;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        if (e.type != DT_UNKNOWN && e.type != DT_REG && e.type != DT_LNK && e.type != DT_DIR) continue;
        if (e.type == DT_DIR && !dirs) continue;
        bool match = true;
        for (int i = 0; i < 11 && match; ++i) match = want[i] == '?' || want[i] == e.fcb[i];
        if (match) s.heap.push_back(static_cast<uint32_t>(k));
    }
    std::make_heap(s.heap.begin(), s.heap.end(), Later{&entries});
    // A subdirectory holds "." and ".." at its head, as on DOS; they are
    // directories, found only when asked for, and the root has neither.
    // As DOS matches them, "." is a name of blanks and ".." a name of one dot.
    s.dots = 0;
    if (dirs && !is_root(dir)) {
        static const char kDot[] = "           ", kDotDot[] = ".          ";
        for (int d = 0; d < 2; ++d) {
            const char* fcb = d == 0 ? kDot : kDotDot;
            bool match = true;
            for (int i = 0; i < 11 && match; ++i) match = want[i] == '?' || want[i] == fcb[i];
            if (match) s.dots |= static_cast<uint8_t>(1 << d);
        }
    }
    std::memcpy(rec->reserved, &s.serial, sizeof s.serial);
    rec->reserved[4] = static_cast<uint8_t>(slot);
    return deliver(rec);
}

int16_t FileServices::deliver(FindRecord* rec) {
    uint32_t serial;
    std::memcpy(&serial, rec->reserved, sizeof serial);
    int slot = rec->reserved[4];
    if (slot >= kSearches || searches_[slot].serial != serial || serial == 0) return -1;
    Search& s = searches_[slot];
    while (s.dots != 0) {
        bool self = (s.dots & 1) != 0;
        s.dots &= static_cast<uint8_t>(self ? ~1 : ~2);
        struct stat st;
        if (stat(self ? s.dir.c_str() : join(s.dir, "..").c_str(), &st) != 0) continue;
        FindRecord r;
        std::memset(&r, 0, sizeof r);
        r.attrib = attributes_of(st);
        stamp(r, st);
        std::strcpy(r.name, self ? "." : "..");
        std::memcpy(r.reserved, rec->reserved, sizeof r.reserved);
        *rec = r;
        return 0;
    }
    while (!s.heap.empty()) {
        const EntryList& entries = *s.entries;
        std::pop_heap(s.heap.begin(), s.heap.end(), Later{&entries});
        const Entry& c = entries[s.heap.back()];
        s.heap.pop_back();
        std::string full = join(s.dir, c.name);
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
        FindRecord r;
        std::memset(&r, 0, sizeof r);
        r.attrib = attributes_of(st);
        // Hidden, system and directory entries are found only when asked for.
        if ((r.attrib & (FA_HIDDEN | FA_SYSTEM | FA_DIRECTORY)) & ~s.mask) continue;
        stamp(r, st);
        c.shown(r.name);
        std::memcpy(r.reserved, rec->reserved, sizeof r.reserved);
        *rec = r;
        return 0;
    }
    s.heap = std::vector<uint32_t>();
    s.entries.reset();
    return -1;
}

int16_t FileServices::find_next(FindRecord* rec) { return deliver(rec); }

}  // namespace host
