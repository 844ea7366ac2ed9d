// What the rooms of the file services share among themselves, and nothing
// outside them: the 8.3 name rule, and the record of the files made for a
// save and not yet put in place, which a signal handler reads.
#ifndef HOST_PC_FILES_INTERNAL_H
#define HOST_PC_FILES_INTERNAL_H

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace host {
namespace files_detail {

// One pass over a name: whether it fits 8.3 with only characters DOS allows
// in names, and if so its FCB form and its upper-case spelling.  No
// allocation: a search runs this over every entry of a folder.
bool parse_83(const char* name, char fcb[11], char shown[13]);

// Read-only, as DOS's attribute: the owner may not write it.  The mode bits
// decide, not access(), which lets root write anything.
inline bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// A file that a save may replace, a rename may land on or a delete remove:
// a regular file that is not read-only.
inline bool changeable(const struct stat& st) { return S_ISREG(st.st_mode) && !read_only(st); }

// The ending signals held off for the life of the object, so that a handler
// never sees a file made but not yet noted, or renamed but still noted.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();

private:
    sigset_t saved_;
};

// A file made (or emptied) for a save, noted until it is renamed into place
// or deleted; remove_unfinished() removes what is still noted.
void note_unfinished(const std::string& path);
void forget_unfinished(const std::string& path);

}  // namespace files_detail
}  // namespace host

#endif
