// DOS paths resolved to host paths: the drive, the root and the current
// directory, ".", ".." and each component looked up among the kept names.
#include "platform/host/pc/files.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>


namespace host {

bool FileServices::canonical(const std::string& path, Canonical& seen) {
    if (seen.valid && seen.given == path) return true;
    char buf[PATH_MAX];
    seen.valid = realpath(path.c_str(), buf) != nullptr;
    if (!seen.valid) return false;
    seen.given = path;
    seen.real = buf;
    return true;
}

bool FileServices::resolve(const char* dos_path, std::string& host_path, bool may_be_missing) const {
    if (dos_path == nullptr) return false;
    std::string p = dos_path;
    if (p.size() >= 2 && p[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(p[0])) != 'C') return false;
        p.erase(0, 2);
    }
    if (!canonical(root, root_seen_)) return false;
    const std::string& rootdir = root_seen_.real;

    // The host path walked so far, and where each component below the root
    // begins in it (for ".."); a relative path starts from the current
    // directory's place below the root.
    std::string cur = rootdir;
    std::vector<std::size_t> starts;
    auto push = [&](const char* name, std::size_t len) {
        starts.push_back(cur.size());
        if (!cur.empty() && cur.back() != '/') cur += '/';
        cur.append(name, len);
    };
    if (p.empty() || p[0] != '\\') {
        if (!canonical(cwd, cwd_seen_)) return false;
        const std::string& here = cwd_seen_.real;
        if (rootdir != "/" && (here.compare(0, rootdir.size(), rootdir) != 0 ||
                               (here.size() > rootdir.size() && here[rootdir.size()] != '/'))) {
            return false;
        }
        std::size_t at = rootdir == "/" ? 0 : rootdir.size();
        while (at < here.size()) {
            std::size_t end = here.find('/', at);
            if (end == std::string::npos) end = here.size();
            if (end > at) push(here.data() + at, end - at);
            at = end + 1;
        }
    }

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
            if (starts.empty()) return false;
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
