// Fuzzing the DOS path resolver and the directory search of the host file
// services, on a fixed tree of names of every kind: 8.3 in upper, lower and
// mixed case, names DOS cannot reach, a link to a directory, nested folders.
//
// Checked, for any path:
// - a path resolves only to the root or below it, by components that are
//   neither empty nor "." or "..", so no DOS path leads out of the drive;
// - what it names exists (or, for a file about to be made, its folder does
//   and its name fits 8.3), and naming it again from the root by the
//   components found gives the same host path;
// - letters' case does not matter (the tree has no names that differ only
//   in case), and a path that names something that is there resolves the
//   same whether or not it may be missing.
// For any pattern and attribute mask, with searches left half-read and
// records the caller spoilt:
// - a search gives exactly the 8.3 entries of its folder that match, in
//   upper case, sorted, each once, directories only when asked for, and,
//   below the root, "." and ".." first when they match;
// - a finished search stays finished, and a record with any bytes in its
//   reserved part gives either an entry that could have been found or none.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host/pc/files.h"

namespace {

struct Tree {
    std::string root;  // canonical
    Tree() {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string dir = std::string(base) + "/dos_path_fuzz." + std::to_string(getpid());
        mkdir(dir.c_str(), 0777);
        static const char* dirs[] = {"DIR1", "DIR1/SUB", "DIR1/EMPTY", "dir2"};
        static const char* files[] = {"A.DAT", "lower.txt", "Mixed.Dat", "FILE1", "LONGNAMEFILE.TXT", "sp ace",
                                      "NOEXT.", "\xC3\x84" "BC.TXT", "DIR1/B.TXT", "DIR1/SUB/C", "DIR1/SUB/deep.a",
                                      "dir2/X.DAT", "dir2/y", "dir2/TWO.DOT.S"};
        for (const char* d : dirs) mkdir((dir + "/" + d).c_str(), 0777);
        for (const char* f : files) {
            FILE* out = fopen((dir + "/" + f).c_str(), "wb");
            if (!out) finding("cannot make the tree");
            fputs(f, out);
            fclose(out);
        }
        if (symlink("DIR1", (dir + "/LINK").c_str()) != 0 && errno != EEXIST) finding("cannot make the link");
        char buf[PATH_MAX];
        if (!realpath(dir.c_str(), buf)) finding("no root");
        root = buf;
    }
    ~Tree() {
        std::string rm = "rm -rf '" + root + "'";
        if (system(rm.c_str()) != 0) fprintf(stderr, "could not remove %s\n", root.c_str());
    }
};

const Tree& tree() {
    static Tree t;
    return t;
}

std::string ascii_case(std::string s, bool up) {
    for (char& c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) c = static_cast<char>(up ? std::toupper(u) : std::tolower(u));
    }
    return s;
}

// The components of a resolved host path below the root.
std::vector<std::string> below_root(const std::string& host) {
    const std::string& root = tree().root;
    CHECK(host.compare(0, root.size(), root) == 0);
    CHECK(host.size() == root.size() || host[root.size()] == '/');
    std::vector<std::string> parts;
    size_t at = root.size();
    while (at < host.size()) {
        size_t end = host.find('/', at + 1);
        if (end == std::string::npos) end = host.size();
        std::string c = host.substr(at + 1, end - at - 1);
        CHECK(!c.empty() && c != "." && c != "..");
        parts.push_back(c);
        at = end;
    }
    return parts;
}

void check_resolve(host::FileServices& fs, const std::string& dos, bool may_be_missing) {
    std::string host;
    if (!fs.resolve(dos.c_str(), host, may_be_missing)) return;
    std::vector<std::string> parts = below_root(host);
    struct stat st;
    bool there = lstat(host.c_str(), &st) == 0;
    if (!may_be_missing) {
        CHECK(there);
    } else if (!there) {
        CHECK(!parts.empty() && host::FileServices::valid_name(parts.back()));
        std::string folder = host.substr(0, host.rfind('/'));
        CHECK(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    }
    if (there) {
        // Named again from the root, by what was found.
        std::string again = "C:\\";
        for (size_t i = 0; i < parts.size(); ++i) again += (i ? "\\" : "") + parts[i];
        std::string h2;
        CHECK(fs.resolve(again.c_str(), h2, false));
        CHECK(h2 == host);
        if (may_be_missing) {
            CHECK(fs.resolve(dos.c_str(), h2, false));
            CHECK(h2 == host);
        }
    }
}

bool is_upper_83(const char* name) {
    size_t len = strnlen(name, 13);
    if (len == 13) return false;
    for (size_t i = 0; i < len; ++i) {
        if (name[i] >= 'a' && name[i] <= 'z') return false;
    }
    return host::FileServices::valid_name(name);
}

// DOS's match of a name against a pattern, written out here: both in the
// 11 characters of a directory entry (base to 8, extension to 3, blanks
// after; in the pattern a '*' fills the rest of its part with '?', which
// matches any character, a blank too), letters in upper case.
void entry_form(const std::string& s, char out[11]) {
    memset(out, ' ', 11);
    size_t dot = s.find('.');
    std::string parts[2] = {s.substr(0, dot), dot == std::string::npos ? "" : s.substr(dot + 1)};
    for (int p = 0, at = 0, width = 8; p < 2; ++p, at = 8, width = 3) {
        for (size_t i = 0, j = 0; i < parts[p].size() && j < static_cast<size_t>(width); ++i) {
            char c = parts[p][i];
            if (c == '*') {
                while (j < static_cast<size_t>(width)) out[at + j++] = '?';
                break;
            }
            out[at + j++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
    }
}

bool dos_match(const std::string& pattern, const std::string& name) {
    char p[11], n[11];
    entry_form(pattern, p);
    entry_form(name, n);
    for (int i = 0; i < 11; ++i) {
        if (p[i] != '?' && p[i] != n[i]) return false;
    }
    return true;
}

// What a search of `pattern` should give, from the folder as it is.
bool expected(host::FileServices& fs, const std::string& pattern, uint8_t mask, std::vector<std::string>& out) {
    size_t cut = pattern.find_last_of("\\:");
    std::string dir_part = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string wild = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (wild.empty()) return false;
    std::string dir;
    if (!fs.resolve(dir_part.empty() ? "." : dir_part.c_str(), dir, false)) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    out.clear();
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!host::FileServices::valid_name(name) || !dos_match(wild, name)) continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) ? !(mask & FA_DIRECTORY) : !S_ISREG(st.st_mode)) continue;
        out.push_back(ascii_case(name, true));
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    // Below the root a folder begins with "." and "..", which match as a
    // name of blanks and a name of one dot.
    char here[PATH_MAX];
    if ((mask & FA_DIRECTORY) && realpath(dir.c_str(), here) && tree().root != here) {
        char p[11];
        entry_form(wild, p);
        std::vector<std::string> dots;
        for (const char* name : {".", ".."}) {
            bool match = true;
            for (int i = 0; i < 11 && match; ++i) {
                char n = name[1] != '\0' && i == 0 ? '.' : ' ';
                match = p[i] == '?' || p[i] == n;
            }
            if (match) dots.push_back(name);
        }
        out.insert(out.begin(), dots.begin(), dots.end());
    }
    return true;
}

struct Search {
    std::string pattern;
    uint8_t mask = 0;
    bool running = false, ended = false;
    std::vector<std::string> want, got;
    FindRecord rec;
};

void check_record(const FindRecord& rec, const Search& s) {
    bool dot = strcmp(rec.name, ".") == 0 || strcmp(rec.name, "..") == 0;
    CHECK(dot ? rec.attrib == FA_DIRECTORY : is_upper_83(rec.name));
    CHECK(s.got.size() < s.want.size());
    CHECK(s.want[s.got.size()] == rec.name);
    CHECK(((rec.attrib & FA_DIRECTORY) != 0) <= ((s.mask & FA_DIRECTORY) != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Tree& t = tree();
    host::FileServices fs;
    fs.root = t.root;
    static const char* cwds[] = {"", "/DIR1", "/DIR1/SUB", "/dir2"};
    uint8_t flags = data[0];
    fs.cwd = t.root + cwds[flags >> 1 & 3];

    // NUL-separated pieces: a path, then searches (an attribute mask and a
    // pattern each), then bytes for spoiling a record.
    std::vector<std::string> pieces(1);
    for (size_t i = 1; i < size && pieces.size() <= 6; ++i) {
        if (data[i] == 0) pieces.emplace_back();
        else pieces.back().push_back(static_cast<char>(data[i]));
    }

    const std::string& path = pieces[0];
    bool may_be_missing = flags & 1;
    check_resolve(fs, path, may_be_missing);
    {
        std::string a, b, c;
        bool ok = fs.resolve(path.c_str(), a, false);
        CHECK(fs.resolve(ascii_case(path, true).c_str(), b, false) == ok);
        CHECK(fs.resolve(ascii_case(path, false).c_str(), c, false) == ok);
        if (ok) CHECK(a == b && a == c);
    }

    // Searches, taken a step at a time in turns; every second one is left
    // unfinished until the others have run, so that searches overlap.
    std::vector<Search> searches;
    for (size_t i = 1; i < pieces.size() && i <= 4; ++i) {
        Search s;
        s.mask = pieces[i].empty() ? 0 : static_cast<uint8_t>(pieces[i][0]);
        s.pattern = pieces[i].empty() ? "" : pieces[i].substr(1);
        searches.push_back(s);
    }
    for (int round = 0; round < 200; ++round) {
        bool any = false;
        for (size_t i = 0; i < searches.size(); ++i) {
            Search& s = searches[i];
            if (s.ended) continue;
            any = true;
            if (i % 2 == 1 && round < 3) continue;
            int16_t r;
            if (!s.running) {
                bool findable = expected(fs, s.pattern, s.mask, s.want);
                r = fs.find_first(s.pattern.c_str(), &s.rec, s.mask);
                s.running = true;
                if (!findable) CHECK(r == -1);
            } else {
                r = fs.find_next(&s.rec);
            }
            if (r == 0) {
                check_record(s.rec, s);
                s.got.push_back(s.rec.name);
            } else {
                CHECK(r == -1);
                CHECK(s.got.size() == s.want.size());
                s.ended = true;
                CHECK(fs.find_next(&s.rec) == -1);
            }
        }
        if (!any) break;
    }
    for (const Search& s : searches) CHECK(s.ended);

    // A record with any reserved bytes: an entry a search could give, or none.
    if (pieces.size() > 5 && !searches.empty()) {
        Search s;
        s.pattern = "*.*";
        s.mask = FA_DIRECTORY;
        CHECK(expected(fs, s.pattern, s.mask, s.want));
        CHECK(fs.find_first(s.pattern.c_str(), &s.rec, s.mask) == (s.want.empty() ? -1 : 0));
        const std::string& spoil = pieces[5];
        memcpy(s.rec.reserved, spoil.data(), std::min(spoil.size(), sizeof s.rec.reserved));
        // Spoilt, it may still name one of the searches made here.
        std::vector<std::string> any = s.want;
        for (const Search& o : searches) any.insert(any.end(), o.want.begin(), o.want.end());
        for (int k = 0; k < 200 && fs.find_next(&s.rec) == 0; ++k) {
            CHECK(is_upper_83(s.rec.name) || strcmp(s.rec.name, ".") == 0 || strcmp(s.rec.name, "..") == 0);
            CHECK(std::find(any.begin(), any.end(), std::string(s.rec.name)) != any.end());
        }
    }
    CHECK(fs.open_handles() == 0);
    return 0;
}
