// DOS paths resolved to host paths: the drive, the root and the current
// directory, ".", ".." and each component looked up among the kept names.
#include "platform/host/pc/files.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace host {

namespace {

bool below(const std::string& path, const std::string& dir) {
    return dir == "/" || (path.compare(0, dir.size(), dir) == 0 &&
                          (path.size() == dir.size() || path[dir.size()] == '/'));
}

}  // namespace

bool FileServices::cwd_below_root(std::string* rootdir, std::string* here) const {
    char r[PATH_MAX], c[PATH_MAX];
    if (realpath(root.c_str(), r) == nullptr || realpath(cwd.c_str(), c) == nullptr) return false;
    if (!below(c, r)) return false;
    if (rootdir != nullptr) *rootdir = r;
    if (here != nullptr) *here = c;
    return true;
}

bool FileServices::resolve(const char* dos_path, std::string& host_path, bool may_be_missing) const {
    if (dos_path == nullptr) return false;
    std::string p = dos_path;
    if (p.size() >= 2 && p[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
        p.erase(0, 2);
    }

    // The host path walked so far, and where each component below its start
    // begins in it (for "..").  A relative path starts from the current
    // directory as it is named (".", the process's own, in a terminal), so
    // that a folder renamed under a running program is still the one its
    // names lead into; nothing of where it lay is kept.  Only a ".." that
    // climbs out of it has the walk go on from the current directory's
    // canonical place under the root, looked up then.
    bool relative = p.empty() || p[0] != '\\';
    if (relative && root != "/" && cwd != root && !cwd_below_root(nullptr, nullptr)) return false;
    std::string cur = relative ? cwd : root;
    bool from_root = !relative;
    std::vector<std::size_t> starts;
    auto push = [&](const char* name, std::size_t len) {
        starts.push_back(cur.size());
        if (!cur.empty() && cur.back() != '/') cur += '/';
        cur.append(name, len);
    };

    std::string c, entry;
    std::size_t at = 0;
    for (bool first = true; at <= p.size(); first = false) {
        std::size_t end = p.find('\\', at);
        bool last = end == std::string::npos;
        if (last) end = p.size();
        c.assign(p, at, end - at);
        at = end + 1;
        if (c.empty()) {
            // A leading backslash starts at the root and a trailing one ends
            // a directory's name; a doubled one names nothing.
            if (first || last) continue;
            return false;
        }
        if (c == ".") continue;
        if (c == "..") {
            if (starts.empty()) {
                std::string rootdir, here;
                if (from_root || !cwd_below_root(&rootdir, &here)) return false;
                from_root = true;
                cur = rootdir;
                for (std::size_t k = rootdir == "/" ? 0 : rootdir.size(); k < here.size();) {
                    std::size_t stop = here.find('/', k);
                    if (stop == std::string::npos) stop = here.size();
                    if (stop > k) push(here.data() + k, stop - k);
                    k = stop + 1;
                }
                if (starts.empty()) return false;
            }
            cur.resize(starts.back());
            starts.pop_back();
            continue;
        }
        if (!valid_name(c)) return false;
        if (component_in(cur, c, entry)) {
            push(entry.data(), entry.size());
        } else if (last && may_be_missing) {
            push(c.data(), c.size());
        } else {
            return false;
        }
        if (!last) {
            struct stat st;
            if (stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    host_path = cur;
    return true;
}

}  // namespace host
