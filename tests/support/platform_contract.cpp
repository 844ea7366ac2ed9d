/*
 * Checks the file, search, screen, keyboard, port, mouse and program calls of the platform layer
 * against the behaviour expected of them, one small function a rule. A case gets the place it may
 * work in and a buffer for words, and returns 1 when the rule holds or 0 after fail has written
 * what happened instead. The file cases share a few helpers with static buffers, so cases can't
 * run side by side. They count on a directory holding nothing but an empty SUB and put it back
 * that way; contract_left_clean looks whether they did. The table near the end pairs each function
 * with its name for whoever runs them.
 */
#include "support/platform_contract.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "platform/codes.h"
#include "platform/platform.h"

namespace {

// The attribute has the compiler check the arguments from the fourth on against the format, which
// is the third, as it does for printf.
int fail(char* why, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Says what happened instead; returns 0, the case's failure.
int fail(char* why, int size, const char* format, ...) {
    // vsnprintf cuts the words to size and ends them with a zero, so a long message can't run past
    // the caller's buffer.
    va_list ap;
    va_start(ap, format);
    vsnprintf(why, static_cast<unsigned>(size), format, ap);
    va_end(ap);
    // The fixed 0 lets a case end with "return fail(...)" in one statement.
    return 0;
}

// dir + name, in one of three buffers so that a call can take three paths.
const char* in(const ContractPlace* p, const char* name, int which = 0) {
    // A path stays good only until the next call with the same which, which must be 0 to 2. Two
    // paths in one call therefore need different numbers, or both arguments would point at the
    // same text.
    static char paths[3][80];
    // Nothing is put between the two parts, so dir has to end with its own separator. Paths are
    // cut at 79 characters.
    snprintf(paths[which], sizeof paths[which], "%s%s", p->dir, name);
    return paths[which];
}

// Makes or replaces a file and tells whether all of it was written. Many cases don't look at the
// result, because a file that was not written shows up in their later check of its contents.
bool put(const char* path, const char* bytes, uint16_t count) {
    int16_t h = dos_open(path, "wb");
    if (h < 0) return false;
    uint16_t n = dos_write(h, bytes, count);
    // The close stands first in the condition so that it is done even after a short write.
    return dos_close(h) == 0 && n == count;
}

// Whether the file holds exactly these bytes.
bool holds(const char* path, const char* bytes, uint16_t count) {
    // The buffer must be larger than any count asked for: one read then also shows a file that is
    // too long. With count 3 and a file of 12 bytes, n is 12 and the answer is false.
    static char buffer[600];
    int16_t h = dos_open(path, "rb");
    if (h < 0) return false;
    uint16_t n = dos_read(h, buffer, sizeof buffer);
    // Closing comes first here too, so the handle is given back whatever was read. For count 0
    // only the length decides, which is how an empty file is recognised.
    return dos_close(h) == 0 && n == count && memcmp(buffer, bytes, count) == 0;
}

// Counts as missing whatever does not open for reading, and closes the handle if the name does
// open, so that a failed expectation leaves no file open.
bool missing(const char* path) {
    int16_t h = dos_open(path, "rb");
    if (h >= 0) dos_close(h);
    return h < 0;
}

// The most names list will sort. Callers size their text as LIST_MOST * 14, which just fits: 16
// names of 13 characters, 15 blanks and the ending zero make 224.
enum { LIST_MOST = 16 };

// Matches exactly "." and "..", looking at each character only after the one before it was a dot,
// so a short name is not read past its end.
bool is_dot(const char* name) { return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')); }

// The names a search finds, sorted and joined by blanks ("" for none); a
// directory's name is followed by a backslash.  A subdirectory's "." and
// ".." are left out (dots_first looks at them).  False when it finds more
// than LIST_MOST or one name twice.
bool list(const char* pattern, uint8_t mask, char* out, int out_size) {
    // 14 bytes hold a name of 8 + 1 + 3 characters, the backslash marking a directory, and the
    // ending zero.
    static char names[LIST_MOST][14];
    int n = 0;
    FindRecord rec;
    for (int16_t got = find_first(pattern, &rec, mask); got == 0; got = find_next(&rec)) {
        // Skipped before the count is looked at, so the two dot entries take no room from
        // LIST_MOST.
        if (is_dot(rec.name)) continue;
        if (n == LIST_MOST) return false;
        snprintf(names[n], sizeof names[n], "%s%s", rec.name, (rec.attrib & FA_DIRECTORY) ? "\\" : "");
        int at = n++;
        // Insertion sort: the new name moves down past each larger one. The order in which a
        // search gives names therefore doesn't matter to the cases, which compare with one fixed
        // text.
        for (; at > 0 && strcmp(names[at - 1], names[at]) > 0; --at) {
            char swap[14];
            memcpy(swap, names[at], sizeof swap);
            memcpy(names[at], names[at - 1], sizeof swap);
            memcpy(names[at - 1], swap, sizeof swap);
        }
    }
    out[0] = '\0';
    for (int k = 0; k < n; ++k) {
        // After sorting, equal names are neighbours, so comparing with the one before finds every
        // double.
        if (k > 0 && strcmp(names[k - 1], names[k]) == 0) return false;
        size_t used = strlen(out);
        snprintf(out + used, static_cast<unsigned>(out_size) - used, k == 0 ? "%s" : " %s", names[k]);
    }
    return true;
}

// Whether a search finds exactly `expected` (sorted, as list gives it).
int finds(const char* pattern, uint8_t mask, const char* expected, char* why, int size) {
    // The size list needs at most; see LIST_MOST.
    char got[LIST_MOST * 14];
    if (!list(pattern, mask, got, sizeof got)) return fail(why, size, "%s: a name twice or too many", pattern);
    if (strcmp(got, expected) != 0) return fail(why, size, "%s gave \"%s\", not \"%s\"", pattern, got, expected);
    return 1;
}

// The two contents differ in length as well as in bytes: 3 for kOld, written without its ending
// zero, and 12 for kNew, written with it through sizeof. A file left half replaced matches
// neither.
const char kOld[] = "old", kNew[] = "the new one";

// ---------------------------------------------------------------------------
// Binary files

int missing_file_does_not_open(const ContractPlace* p, char* why, int size) {
    // Nothing is made first: the case relies on the directory being clean when it starts.
    if (!missing(in(p, "NONE.TMP"))) return fail(why, size, "NONE.TMP opened");
    return 1;
}

int other_modes_do_not_open(const ContractPlace* p, char* why, int size) {
    // Near misses of the two modes that are taken: no b, a plus, append, nothing at all, and
    // capitals.
    static const char* const modes[] = {"r", "w", "r+", "w+", "ab", "rb+", "", "RB"};
    for (const char* mode : modes) {
        int16_t h = dos_open(in(p, "MODE.TMP"), mode);
        if (h >= 0) {
            dos_close(h);
            delete_file(in(p, "MODE.TMP"));
            return fail(why, size, "mode \"%s\" opened", mode);
        }
        // A refused open must also have no side effect. The file is deleted on this path too, so
        // that one failure doesn't spoil the cases after it.
        if (!missing(in(p, "MODE.TMP"))) {
            delete_file(in(p, "MODE.TMP"));
            return fail(why, size, "mode \"%s\" made the file", mode);
        }
    }
    // The loop only tried names that did not exist. Here a file is there, and the refused mode
    // must neither open it nor alter its 3 bytes.
    put(in(p, "MODE.TMP"), kOld, 3);
    int16_t h = dos_open(in(p, "MODE.TMP"), "r+");
    if (h >= 0) dos_close(h);
    // The contents are read before the delete and judged after it, an order most file cases
    // follow: gather results, clean up, then decide.
    bool kept = holds(in(p, "MODE.TMP"), kOld, 3);
    delete_file(in(p, "MODE.TMP"));
    if (h >= 0) return fail(why, size, "mode \"r+\" opened an existing file");
    if (!kept) return fail(why, size, "a refused open changed the file");
    return 1;
}

int written_file_reads_back(const ContractPlace* p, char* why, int size) {
    static char block[500], back[520];
    // Since 7 is odd, the first 256 bytes run through every byte value once, line ends and other
    // control codes among them. A transfer that treats some bytes as text would change the block.
    for (unsigned i = 0; i < sizeof block; ++i) block[i] = static_cast<char>(i * 7 + 1);
    int16_t h = dos_open(in(p, "DATA.TMP"), "wb");
    if (h < 0) return fail(why, size, "wb did not open");
    uint16_t wrote = dos_write(h, block, 300);
    // Goes on where the first write ended: 300 + 200 bytes make the 500 of the block.
    uint16_t more = dos_write(h, block + 300, 200);
    int16_t closed = dos_close(h);
    h = dos_open(in(p, "DATA.TMP"), "rb");
    uint16_t first = dos_read(h, back, 4);
    // Asks for 516 bytes where 496 are left (500 less the 4 already read), so the count must be
    // what was there and not what was asked for. The next read, at the end, must give 0.
    uint16_t rest = dos_read(h, back + 4, sizeof back - 4);
    uint16_t after = dos_read(h, back, 10);
    int16_t closed_again = dos_close(h);
    FindRecord rec;
    // The directory entry is checked as well as the contents: full size, name without the path,
    // and not marked as a directory.
    int16_t found = find_first(in(p, "DATA.TMP"), &rec, 0);
    delete_file(in(p, "DATA.TMP"));
    if (wrote != 300 || more != 200 || closed != 0) return fail(why, size, "wrote %u and %u, close %d", wrote, more, closed);
    if (h < 0 || first != 4 || rest != 496 || after != 0 || closed_again != 0)
        return fail(why, size, "read %u, then %u of the rest, then %u at the end", first, rest, after);
    if (memcmp(back, block, sizeof block) != 0) return fail(why, size, "other bytes came back");
    if (found != 0 || rec.size != 500 || strcmp(rec.name, "DATA.TMP") != 0 || (rec.attrib & FA_DIRECTORY))
        return fail(why, size, "found %d: %s of %lu bytes", found, rec.name, static_cast<unsigned long>(rec.size));
    return 1;
}

int wb_empties_an_existing_file(const ContractPlace* p, char* why, int size) {
    // Starts with 12 bytes so that there is something to lose; the open and close that follow
    // write nothing.
    put(in(p, "DATA.TMP"), kNew, sizeof kNew);
    int16_t h = dos_open(in(p, "DATA.TMP"), "wb");
    int16_t closed = dos_close(h);
    FindRecord rec;
    int16_t found = find_first(in(p, "DATA.TMP"), &rec, 0);
    // Looked at in two ways: the size in the directory entry, and a read that must give 0 bytes.
    bool empty = holds(in(p, "DATA.TMP"), "", 0);
    delete_file(in(p, "DATA.TMP"));
    if (h < 0 || closed != 0) return fail(why, size, "open %d, close %d", h, closed);
    if (found != 0 || rec.size != 0 || !empty) return fail(why, size, "%lu bytes left", static_cast<unsigned long>(rec.size));
    return 1;
}

int write_of_nothing_changes_nothing(const ContractPlace* p, char* why, int size) {
    int16_t h = dos_open(in(p, "DATA.TMP"), "wb");
    dos_write(h, "0123456789", 10);
    // In DOS itself a write of 0 bytes sets the file's length to the current position. Here it
    // must report 0 and leave all 10 bytes.
    uint16_t none = dos_write(h, "", 0);
    dos_close(h);
    bool kept = holds(in(p, "DATA.TMP"), "0123456789", 10);
    delete_file(in(p, "DATA.TMP"));
    if (none != 0 || !kept) return fail(why, size, "wrote %u, file %s", none, kept ? "kept" : "changed");
    return 1;
}

int handles_not_open_do_nothing(const ContractPlace* p, char* why, int size) {
    char b[4];
    // Two numbers that this case never got from an open: -1, which a failed open can hand on, and
    // 99.
    if (dos_close(-1) != -1 || dos_close(99) != -1) return fail(why, size, "close of -1 or 99 succeeded");
    if (dos_read(-1, b, 4) != 0 || dos_write(-1, "abcd", 4) != 0 || dos_read(99, b, 4) != 0 ||
        dos_write(99, "abcd", 4) != 0)
        return fail(why, size, "a transfer on -1 or 99 moved bytes");
    int16_t h = dos_open(in(p, "DATA.TMP"), "wb");
    int16_t first = dos_close(h);
    // No open may come between this close and the write below, because it could hand out the same
    // number again and make h a good handle.
    int16_t second = dos_close(h);
    uint16_t moved = dos_write(h, "abcd", 4);
    // The open with wb made the file, so it must be there and hold nothing; the 4 bytes sent after
    // the close must not have reached it.
    bool empty = holds(in(p, "DATA.TMP"), "", 0);
    delete_file(in(p, "DATA.TMP"));
    if (h < 0 || first != 0 || second != -1) return fail(why, size, "handle %d closed %d, again %d", h, first, second);
    if (moved != 0 || !empty) return fail(why, size, "a closed handle took %u bytes", moved);
    return 1;
}

int file_read_takes_no_write(const ContractPlace* p, char* why, int size) {
    put(in(p, "DATA.TMP"), kOld, 3);
    int16_t h = dos_open(in(p, "DATA.TMP"), "rb");
    // One byte more than the file holds, and other letters, so a write that got through would show
    // in both length and contents.
    uint16_t moved = dos_write(h, "xyz!", 4);
    dos_close(h);
    bool kept = holds(in(p, "DATA.TMP"), kOld, 3);
    delete_file(in(p, "DATA.TMP"));
    if (h < 0 || moved != 0 || !kept) return fail(why, size, "handle %d took %u bytes", h, moved);
    return 1;
}

int directory_does_not_open(const ContractPlace* p, char* why, int size) {
    int16_t r = dos_open(in(p, "SUB"), "rb");
    if (r >= 0) dos_close(r);
    // wb is tried as well, since it makes or empties what it opens. The search at the end shows
    // that SUB is still a directory.
    int16_t w = dos_open(in(p, "SUB"), "wb");
    if (w >= 0) dos_close(w);
    if (r >= 0 || w >= 0) return fail(why, size, "rb %d, wb %d", r, w);
    return finds(in(p, "SUB"), FA_DIRECTORY, "SUB\\", why, size);
}

int missing_directory_names_nothing(const ContractPlace* p, char* why, int size) {
    // The second check of the path catches a call that reports failure and still makes the file.
    int16_t w = dos_open(in(p, "NODIR\\NEW.TMP"), "wb");
    if (w >= 0) dos_close(w);
    if (w >= 0 || !missing(in(p, "NODIR\\NEW.TMP"))) return fail(why, size, "a file was made in a missing directory");
    return 1;
}

int names_in_any_case(const ContractPlace* p, char* why, int size) {
    if (!put(in(p, "mixed.tmp"), kNew, sizeof kNew)) return fail(why, size, "mixed.tmp not written");
    bool same = holds(in(p, "MIXED.TMP"), kNew, sizeof kNew) && holds(in(p, "Mixed.Tmp"), kNew, sizeof kNew);
    // Written in small letters, the name must be listed in capitals, and only once.
    int listed = finds(in(p, "*.*"), 0, "MIXED.TMP", why, size);
    // A "wb" under other letters replaces that file, it does not make a twin.
    put(in(p, "MIXED.TMP"), kOld, 3);
    // The second search runs only if the first was right, so that its words don't replace those of
    // the first failure.
    int one = listed ? finds(in(p, "*.*"), 0, "MIXED.TMP", why, size) : 0;
    bool replaced = holds(in(p, "mixed.tmp"), kOld, 3);
    // A third spelling, so the delete too has to find the file whatever the letters.
    delete_file(in(p, "MiXeD.tMp"));
    if (!same) return fail(why, size, "other letters did not open the file");
    if (!listed || !one) return 0;
    if (!replaced) return fail(why, size, "wb in capitals did not replace it");
    return 1;
}

int files_in_a_subdirectory(const ContractPlace* p, char* why, int size) {
    if (!put(in(p, "SUB\\IN.TMP"), kOld, 3)) return fail(why, size, "SUB\\IN.TMP not written");
    bool read = holds(in(p, "sub\\in.tmp"), kOld, 3);
    // SUB's own "." and ".." don't appear in the expected text because list leaves them out.
    int listed = finds(in(p, "SUB\\*.*"), FA_DIRECTORY, "IN.TMP", why, size);
    int deleted = delete_file(in(p, "SUB\\IN.TMP"));
    if (!read) return fail(why, size, "not read back");
    if (!listed) return 0;
    if (deleted != 0) return fail(why, size, "not deleted");
    return 1;
}

// ---------------------------------------------------------------------------
// Renames

int rename_to_a_new_name(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kNew, sizeof kNew);
    // The new name goes into buffer 1 because both paths must be readable during the call.
    int16_t r = dos_rename(in(p, "A.TMP"), in(p, "B.TMP", 1));
    bool moved = holds(in(p, "B.TMP"), kNew, sizeof kNew) && missing(in(p, "A.TMP"));
    // Both names are deleted, since the file may be under either one if the rename went wrong.
    // Deleting a missing name only gives -1.
    delete_file(in(p, "A.TMP"));
    delete_file(in(p, "B.TMP"));
    if (r != 0 || !moved) return fail(why, size, "rename %d, %s", r, moved ? "moved" : "not moved");
    return 1;
}

int rename_replaces_a_file(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kNew, sizeof kNew);
    put(in(p, "B.TMP"), kOld, 3);
    int16_t r = dos_rename(in(p, "A.TMP"), in(p, "B.TMP", 1));
    // B.TMP must hold the 12 bytes of A.TMP and not its own 3, and the old name must be gone.
    bool replaced = holds(in(p, "B.TMP"), kNew, sizeof kNew) && missing(in(p, "A.TMP"));
    delete_file(in(p, "A.TMP"));
    delete_file(in(p, "B.TMP"));
    if (r != 0 || !replaced) return fail(why, size, "rename %d, %s", r, replaced ? "replaced" : "not replaced");
    return 1;
}

int rename_of_a_missing_file_keeps_the_target(const ContractPlace* p, char* why, int size) {
    put(in(p, "B.TMP"), kOld, 3);
    int16_t r = dos_rename(in(p, "A.TMP"), in(p, "B.TMP", 1));
    // A rename that clears the target before looking for the source would lose B.TMP here.
    bool kept = holds(in(p, "B.TMP"), kOld, 3);
    delete_file(in(p, "B.TMP"));
    if (r != -1 || !kept) return fail(why, size, "rename %d, target %s", r, kept ? "kept" : "lost");
    return 1;
}

int rename_of_a_directory_is_refused(const ContractPlace* p, char* why, int size) {
    int16_t r = dos_rename(in(p, "SUB"), in(p, "NEWSUB", 1));
    // Undoes a rename that should have been refused, so that the later cases still find SUB.
    int16_t back = r == 0 ? dos_rename(in(p, "NEWSUB"), in(p, "SUB", 1)) : -1;
    put(in(p, "B.TMP"), kOld, 3);
    // The second half tries a name that is taken by a file: neither the directory nor the file may
    // change.
    int16_t onto = dos_rename(in(p, "SUB"), in(p, "B.TMP", 1));
    bool kept = holds(in(p, "B.TMP"), kOld, 3);
    delete_file(in(p, "B.TMP"));
    if (r != -1) return fail(why, size, "renamed to NEWSUB (and back: %d)", back);
    if (onto != -1 || !kept) return fail(why, size, "renamed onto a file: %d, the file %s", onto, kept ? "kept" : "lost");
    return finds(in(p, "*.*"), FA_DIRECTORY, "SUB\\", why, size);
}

int rename_onto_a_directory_is_refused(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kNew, sizeof kNew);
    int16_t r = dos_rename(in(p, "A.TMP"), in(p, "SUB", 1));
    bool kept = holds(in(p, "A.TMP"), kNew, sizeof kNew);
    delete_file(in(p, "A.TMP"));
    if (r != -1 || !kept) return fail(why, size, "rename %d, file %s", r, kept ? "kept" : "lost");
    // Besides the refusal, SUB must still be listed as a directory and be all that is left.
    return finds(in(p, "*.*"), FA_DIRECTORY, "SUB\\", why, size);
}

int rename_onto_itself_keeps_the_file(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kNew, sizeof kNew);
    // The danger is an implementation that deletes the target first: here the target is the
    // source, and the file would be gone.
    int16_t same = dos_rename(in(p, "A.TMP"), in(p, "A.TMP", 1));
    bool kept = holds(in(p, "A.TMP"), kNew, sizeof kNew);
    // The same name in other letters must count as the same file, not as a target to be cleared.
    int16_t other_case = dos_rename(in(p, "A.TMP"), in(p, "a.tmp", 1));
    bool kept_again = holds(in(p, "A.TMP"), kNew, sizeof kNew);
    delete_file(in(p, "A.TMP"));
    if (same != 0 || !kept) return fail(why, size, "same name: %d, file %s", same, kept ? "kept" : "lost");
    if (other_case != 0 || !kept_again)
        return fail(why, size, "other letters: %d, file %s", other_case, kept_again ? "kept" : "lost");
    return 1;
}

int rename_into_a_subdirectory(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kNew, sizeof kNew);
    int16_t r = dos_rename(in(p, "A.TMP"), in(p, "SUB\\A.TMP", 1));
    bool moved = holds(in(p, "SUB\\A.TMP"), kNew, sizeof kNew) && missing(in(p, "A.TMP"));
    // Goes on with the file just moved. A refused move must leave it in SUB.
    int16_t nodir = dos_rename(in(p, "SUB\\A.TMP"), in(p, "NODIR\\A.TMP", 1));
    bool kept = holds(in(p, "SUB\\A.TMP"), kNew, sizeof kNew);
    delete_file(in(p, "A.TMP"));
    delete_file(in(p, "SUB\\A.TMP"));
    if (r != 0 || !moved) return fail(why, size, "rename %d, %s", r, moved ? "moved" : "not moved");
    if (nodir != -1 || !kept) return fail(why, size, "into a missing directory: %d, file %s", nodir, kept ? "kept" : "lost");
    return 1;
}

// ---------------------------------------------------------------------------
// Deleting

int delete_removes_a_file_once(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kOld, 3);
    int16_t first = delete_file(in(p, "A.TMP"));
    // The second delete must tell that nothing was there, so 0 means a file was really removed.
    int16_t again = delete_file(in(p, "A.TMP"));
    bool gone = missing(in(p, "A.TMP"));
    if (first != 0 || again != -1 || !gone) return fail(why, size, "delete %d, again %d", first, again);
    if (delete_file(in(p, "NODIR\\A.TMP")) != -1) return fail(why, size, "delete in a missing directory succeeded");
    return 1;
}

int delete_of_a_directory_is_refused(const ContractPlace* p, char* why, int size) {
    int16_t r = delete_file(in(p, "SUB"));
    if (r != -1) return fail(why, size, "delete %d", r);
    // Shows that SUB is still there after the refusal.
    return finds(in(p, "*.*"), FA_DIRECTORY, "SUB\\", why, size);
}

// ---------------------------------------------------------------------------
// Directory search

int search_without_a_match(const ContractPlace* p, char* why, int size) {
    FindRecord rec;
    if (find_first(in(p, "*.ZZQ"), &rec, FA_DIRECTORY) != -1) return fail(why, size, "*.ZZQ found something");
    if (find_first(in(p, "NODIR\\*.*"), &rec, FA_DIRECTORY) != -1) return fail(why, size, "a missing directory listed");
    // Even an empty SUB holds "." and "..", but they are directories and the mask lacks
    // FA_DIRECTORY, so nothing may be found.
    if (find_first(in(p, "SUB\\*.*"), &rec, FA_READONLY | FA_HIDDEN | FA_SYSTEM | FA_ARCHIVE) != -1)
        return fail(why, size, "the empty SUB gave %s", rec.name);
    return 1;
}

// Which of "." (1) and ".." (2) a search gives: -1 when one comes twice,
// not as a directory, or anywhere but at the head, "." first.
int dots_first(const char* pattern, uint8_t mask) {
    FindRecord rec;
    int seen = 0, k = 0;
    // k counts all entries, the dots included, so it is the place of the current one in the
    // listing.
    for (int16_t got = find_first(pattern, &rec, mask); got == 0; got = find_next(&rec), ++k) {
        if (!is_dot(rec.name)) continue;
        int bit = rec.name[1] == '\0' ? 1 : 2;
        // "." must be at place 0, and ".." at place 1 after a "." or 0 without one. "." then ".."
        // gives 1 | 2 = 3; in the other order ".." passes at 0, but "." at 1 gives -1.
        if ((seen & bit) || !(rec.attrib & FA_DIRECTORY) || k != (bit == 1 ? 0 : (seen & 1))) return -1;
        seen |= bit;
    }
    return seen;
}

// A subdirectory holds "." and "..", at its head, as directories: an empty
// one is there.  (The cases run in a subdirectory; at the drive's root there
// are neither, which the DOS self-test and the host's tests look at.)
int subdirectory_lists_dot_and_dot_dot(const ContractPlace* p, char* why, int size) {
    // dots is what dots_first must return: 3 for both, 0 for none. They come only when the mask
    // has FA_DIRECTORY and the pattern fits them, so *.TMP leaves them out.
    static const struct {
        const char* pattern;
        uint8_t mask;
        int dots;
    } cases[] = {
        {"SUB\\*.*", FA_DIRECTORY, 3},
        {"SUB\\*.*", FA_DIRECTORY | FA_HIDDEN | FA_SYSTEM | FA_READONLY | FA_ARCHIVE, 3},
        {"SUB\\*", FA_DIRECTORY, 3},
        {"*.*", FA_DIRECTORY, 3},
        {"SUB\\*.TMP", FA_DIRECTORY, 0},
        {"SUB\\*.*", 0, 0},
        {"SUB\\*.*", FA_READONLY | FA_HIDDEN | FA_SYSTEM | FA_ARCHIVE, 0},
    };
    for (const auto& c : cases) {
        int got = dots_first(in(p, c.pattern), c.mask);
        if (got != c.dots) return fail(why, size, "%s with mask %02X: dots %d, not %d", c.pattern, c.mask, got, c.dots);
    }
    // list skips the dots, so an empty text means that SUB holds nothing else.
    return finds(in(p, "SUB\\*.*"), FA_DIRECTORY, "", why, size);
}

int search_masks(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kOld, 3);
    // The && stops at the first search that fails, which keeps its words in why. Mask 0 must leave
    // SUB out; with FA_DIRECTORY the plain file is still found beside it.
    int ok = finds(in(p, "*.*"), 0, "A.TMP", why, size) &&
             finds(in(p, "*.*"), FA_DIRECTORY, "A.TMP SUB\\", why, size) &&
             finds(in(p, "*.*"), FA_DIRECTORY | FA_HIDDEN | FA_SYSTEM | FA_READONLY | FA_ARCHIVE, "A.TMP SUB\\",
                   why, size);
    delete_file(in(p, "A.TMP"));
    return ok;
}

int search_patterns(const ContractPlace* p, char* why, int size) {
    // Names of one to three letters, with a long, a short and no extension, so that each pattern
    // below has something to take and something to leave.
    static const char* const files[] = {"F.DAT", "FA.DAT", "FAB.DAT", "FA.TXT", "FA", "G.DA"};
    // The found texts are in list's order, by character code: the dot comes before letters, so
    // F.DAT precedes FA, and FA precedes FA.DAT because it is its beginning.
    static const struct {
        const char* pattern;
        const char* found;
    } cases[] = {
        {"*.*", "F.DAT FA FA.DAT FA.TXT FAB.DAT G.DA"},
        {"*.DAT", "F.DAT FA.DAT FAB.DAT"},
        {"F?.DAT", "F.DAT FA.DAT"},  // a ? also stands for the blanks after a name
        {"F??.DAT", "F.DAT FA.DAT FAB.DAT"},
        {"F*.DAT", "F.DAT FA.DAT FAB.DAT"},
        {"FA.*", "FA FA.DAT FA.TXT"},
        {"*", "FA"},  // no extension in the pattern: names without one
        {"FA", "FA"},
        {"fa.dat", "FA.DAT"},
        {"*.DA?", "F.DAT FA.DAT FAB.DAT G.DA"},
        {"?.*", "F.DAT G.DA"},
        {"*A.*", "F.DAT FA FA.DAT FA.TXT FAB.DAT G.DA"},  // what follows a * is not looked at
    };
    for (const char* f : files) put(in(p, f), kOld, 3);
    int ok = 1;
    for (const auto& c : cases) {
        if (!finds(in(p, c.pattern), 0, c.found, why, size)) {
            ok = 0;
            // Leaves the loop instead of returning, so the files are deleted after a failure too.
            break;
        }
    }
    for (const char* f : files) delete_file(in(p, f));
    return ok;
}

int search_ends_and_stays_ended(const ContractPlace* p, char* why, int size) {
    put(in(p, "A.TMP"), kOld, 3);
    FindRecord rec;
    int16_t first = find_first(in(p, "*.*"), &rec, 0);
    int16_t next = find_next(&rec);
    // Asking once more after the end must give -1 again, not start over or repeat the last name.
    int16_t again = find_next(&rec);
    delete_file(in(p, "A.TMP"));
    if (first != 0 || next != -1 || again != -1) return fail(why, size, "first %d, next %d, again %d", first, next, again);
    return 1;
}

int two_searches_go_on_apart(const ContractPlace* p, char* why, int size) {
    static const char* const files[] = {"A1.DAT", "A2.DAT", "B1.TXT", "B2.TXT"};
    for (const char* f : files) put(in(p, f), kOld, 3);
    // Each record carries its own search. The calls alternate, so a position kept in one shared
    // place would mix the .DAT and .TXT names.
    FindRecord a, b;
    char seen[5][13] = {};
    int16_t r[5];
    r[0] = find_first(in(p, "*.DAT"), &a, 0);
    // Copied at once because the next find_next on the same record writes a new name over it. 13
    // bytes are 8 + 1 + 3 characters and the ending zero.
    memcpy(seen[0], a.name, 13);
    r[1] = find_first(in(p, "*.TXT"), &b, 0);
    memcpy(seen[1], b.name, 13);
    r[2] = find_next(&a);
    memcpy(seen[2], a.name, 13);
    r[3] = find_next(&b);
    memcpy(seen[3], b.name, 13);
    r[4] = find_next(&a);
    for (const char* f : files) delete_file(in(p, f));
    // Asks only for two different names with the right extension, as the order within a search is
    // not part of the rule.
    bool dat = r[0] == 0 && r[2] == 0 && strcmp(seen[0], seen[2]) != 0 && strstr(seen[0], ".DAT") &&
               strstr(seen[2], ".DAT");
    bool txt = r[1] == 0 && r[3] == 0 && strcmp(seen[1], seen[3]) != 0 && strstr(seen[1], ".TXT") &&
               strstr(seen[3], ".TXT");
    if (!dat || !txt || r[4] != -1)
        return fail(why, size, "%s %s %s %s, last %d", seen[0], seen[1], seen[2], seen[3], r[4]);
    return 1;
}

// ---------------------------------------------------------------------------
// Keyboard, cursor, text buffer, ports, mouse, programs

// The keys whose code is 0 in front of each are taken out by kbd_ready.
int keys_wait_until_read(const ContractPlace*, char* why, int size) {
    // The case puts no keys in itself: Esc and then cursor up must be waiting when it starts, and
    // nothing after them. Two looks in a row must show the same key, since looking doesn't take
    // it.
    uint16_t first = kbd_ready(), again = kbd_ready();
    uint16_t k1 = kbd_read(), between = kbd_ready(), k2 = kbd_read();
    uint16_t after = kbd_ready();
    if (first != KEY_ESC || again != KEY_ESC || k1 != KEY_ESC || between != KEY_UP || k2 != KEY_UP || after != 0)
        return fail(why, size, "ready %04x %04x, read %04x, ready %04x, read %04x, ready %04x", first, again, k1,
                    between, k2, after);
    return 1;
}

int cursor_off_the_screen_is_ignored(const ContractPlace* p, char* why, int size) {
    // Columns run from 1 to 80 and rows from 1 to 25. Most pairs are just one step over an edge,
    // with the other number in range.
    static const int16_t off[][2] = {{81, 1}, {1, 0}, {0, 1}, {1, 26}, {-1, -1}, {80, 26}, {81, 25}};
    int16_t column, row;
    // A known place in the middle: any of the bad positions that was taken, or moved to the
    // nearest edge, would show as a change.
    cursor_to(10, 5);
    for (const auto& o : off) cursor_to(o[0], o[1]);
    p->cursor(&column, &row);
    if (column != 10 || row != 5) return fail(why, size, "at %d,%d after positions off the screen", column, row);
    // The corners prove that the limits themselves are still accepted.
    cursor_to(80, 25);
    p->cursor(&column, &row);
    if (column != 80 || row != 25) return fail(why, size, "at %d,%d, not the bottom right", column, row);
    cursor_to(1, 1);
    p->cursor(&column, &row);
    if (column != 1 || row != 1) return fail(why, size, "at %d,%d, not the top left", column, row);
    return 1;
}

int text_buffer_store_load_copy_fill(const ContractPlace*, char* why, int size) {
    uint8_t a[8], b[8], end[2] = {0, 0};
    const uint16_t page1 = VID_PAGE_BYTES;
    // A cell is stored low byte first, so 0x1E41 becomes the character 41 (A) and then the colour
    // 1E.
    vid_fill(page1, 0x1E41, 4);
    vid_load(page1, a, 8);
    // Three bytes, not whole cells: x and y replace the second cell, z only the character of the
    // third, whose colour 1E must stay.
    vid_store(page1 + 2, "xyz", 3);
    // 160 bytes are one row of 80 cells, so the copy lands right below the original.
    vid_copy(page1 + 160, page1, 8);
    vid_load(page1 + 160, b, 8);
    // The last two bytes of all the pages, to show that the buffer reaches to its very end.
    vid_store(VID_PAGE_BYTES * VID_PAGES - 2, "\xDB\x4F", 2);
    vid_load(VID_PAGE_BYTES * VID_PAGES - 2, end, 2);
    // The strings are split because a hex escape takes every hex digit after it: \x1EA in one
    // piece would be read as a single number.
    if (memcmp(a, "A\x1E" "A\x1E" "A\x1E" "A\x1E", 8) != 0) return fail(why, size, "fill gave %02x %02x", a[0], a[1]);
    if (memcmp(b, "A\x1Exyz\x1E" "A\x1E", 8) != 0) return fail(why, size, "store and copy gave %.8s", b);
    if (end[0] != 0xDB || end[1] != 0x4F) return fail(why, size, "the last cell of the last page is %02x %02x", end[0], end[1]);
    return 1;
}

int no_game_port_reads_all_ones(const ContractPlace*, char* why, int size) {
    uint8_t before = port_in(GAME_PORT);
    // Interrupts are off so that nothing comes between the write, which starts the axis timers of
    // a real game port, and the read.
    irq_disable();
    port_out(GAME_PORT, 0);
    uint8_t after = port_in(GAME_PORT);
    // Turned on again before the result is judged, so a failure doesn't leave them off.
    irq_enable();
    if (before != 0xFF || after != 0xFF) return fail(why, size, "read %02x, after firing %02x", before, after);
    return 1;
}

int stick_asks_bring_no_port(const ContractPlace*, char* why, int size) {
    static const int16_t moves[] = {STICK_REST, STICK_PRESS, STICK_SWEEP, STICK_ANY, 99};
    // Tries all 15 pairs of three sticks and five moves, and reads the port after each, so a
    // single ask that brings a port to life is named in the message.
    for (int16_t stick = 0; stick < 3; ++stick) {
        for (int16_t move : moves) {
            stick_ask(stick, move);
            irq_disable();
            port_out(GAME_PORT, 0);
            uint8_t fired = port_in(GAME_PORT);
            irq_enable();
            if (fired != 0xFF) return fail(why, size, "stick %d asked for %d: the port read %02x", stick, move, fired);
        }
    }
    return 1;
}

// The words that say what the port follows: printable, never empty, and cut
// to the room given, the same words as far as they go.
int stick_source_is_printable_and_cut(const ContractPlace*, char* why, int size) {
    char full[81], cut[5];
    // Filled beforehand, so a call that writes nothing into a room of one byte is noticed.
    char none[1] = {'x'};
    pc_stick_source(full, sizeof full);
    pc_stick_source(cut, sizeof cut);
    pc_stick_source(none, sizeof none);
    size_t n = strlen(full);
    if (n == 0) return fail(why, size, "no words");
    for (size_t i = 0; i < n; ++i)
        if (full[i] < 0x20 || full[i] > 0x7E) return fail(why, size, "byte %02x at %u", full[i] & 0xFF, (unsigned)i);
    // A room of 5 holds 4 characters and the ending zero: words of 10 characters must be cut to
    // their first 4, words of 3 must come whole.
    size_t want = n < 4 ? n : 4;
    if (strlen(cut) != want || strncmp(cut, full, want) != 0) return fail(why, size, "in 5 bytes \"%s\" of \"%s\"", cut, full);
    if (none[0] != 0) return fail(why, size, "one byte holds %02x, not the end", none[0] & 0xFF);
    return 1;
}

int mouse_driver_resets_and_moves(const ContractPlace*, char* why, int size) {
    MouseRegs m = {MOUSE_RESET, 0, 0, 0};
    mouse_call(&m);
    // The button count comes back in bx, and two is the least accepted.
    if (m.ax != MOUSE_INSTALLED || m.bx < 2) return fail(why, size, "reset gave ax %04x, %u buttons", m.ax, m.bx);
    m = MouseRegs{MOUSE_SET_POSITION, 0, 80, 40};
    mouse_call(&m);
    // bx starts as FFFF and the position as 0,0, so a status call that leaves the registers alone
    // can't pass.
    m = MouseRegs{MOUSE_STATUS, 0xFFFF, 0, 0};
    mouse_call(&m);
    if (m.cx != 80 || m.dx != 40 || m.bx != 0) return fail(why, size, "status %u at %u,%u", m.bx, m.cx, m.dx);
    return 1;
}

int programs_run_and_give_their_status(const ContractPlace*, char* why, int size) {
    // Starts at -1 so that the 0 expected below must have been written by run_failure.
    int16_t detail = -1;
    // Needs an RF.EXE that can be found and ends with status 7. The last argument is a typed null
    // pointer because a bare 0 would go as an int where arguments are passed without a type.
    int16_t status = run_program(RUN_WAIT, "RF.EXE", "RF.EXE", "A", static_cast<const char*>(0));
    int16_t started = run_failure(&detail);
    if (status != 7) return fail(why, size, "RF.EXE gave %d", status);
    if (started != RUN_STARTED || detail != 0) return fail(why, size, "after RF.EXE ran: reason %d, %d", started, detail);
    int16_t none = run_program(RUN_WAIT, "NOSUCH.EXE", "NOSUCH.EXE", static_cast<const char*>(0));
    // Taken before the next run, since the reason asked for is that of the latest one.
    int16_t missing = run_failure(&detail);
    // A replacement that worked would not come back here. For a missing program the call must
    // return -1 and leave this program running.
    int16_t gone = run_program(RUN_REPLACE, "NOSUCH.EXE", "NOSUCH.EXE", static_cast<const char*>(0));
    if (none != -1 || gone != -1) return fail(why, size, "a missing program gave %d, replacing %d", none, gone);
    if (missing != RUN_NOT_FOUND || run_failure(nullptr) != RUN_NOT_FOUND)
        return fail(why, size, "a missing program's reason %d, replacing %d", missing, run_failure(nullptr));
    return 1;
}

}  // namespace

// A case is run only if it is listed here, and its text is what names it in a report. The
// functions are local to this file, so the table is the way to them.
const ContractCase contract_cases[] = {
    {"open of a missing file fails", missing_file_does_not_open},
    {"open in any mode but rb and wb fails and makes nothing", other_modes_do_not_open},
    {"a written file reads back, then reads nothing", written_file_reads_back},
    {"wb empties an existing file", wb_empties_an_existing_file},
    {"a write of 0 bytes changes nothing", write_of_nothing_changes_nothing},
    {"handles not open close with -1 and move nothing", handles_not_open_do_nothing},
    {"a file opened with rb takes no write", file_read_takes_no_write},
    {"a directory does not open", directory_does_not_open},
    {"nothing is made in a missing directory", missing_directory_names_nothing},
    {"names in other letters name the same file, listed in capitals", names_in_any_case},
    {"files in a subdirectory", files_in_a_subdirectory},
    {"rename to a new name", rename_to_a_new_name},
    {"rename replaces a file", rename_replaces_a_file},
    {"rename of a missing file fails and keeps the target", rename_of_a_missing_file_keeps_the_target},
    {"rename of a directory is refused", rename_of_a_directory_is_refused},
    {"rename onto a directory is refused", rename_onto_a_directory_is_refused},
    {"rename onto itself keeps the file", rename_onto_itself_keeps_the_file},
    {"rename into another directory of the drive", rename_into_a_subdirectory},
    {"delete removes a file once", delete_removes_a_file_once},
    {"delete of a directory is refused", delete_of_a_directory_is_refused},
    {"a search without a match gives -1", search_without_a_match},
    {"a subdirectory lists . and .. first, as directories", subdirectory_lists_dot_and_dot_dot},
    {"directories are found only with FA_DIRECTORY, never . or ..", search_masks},
    {"search patterns match as DOS matches them", search_patterns},
    {"a search that ended stays ended", search_ends_and_stays_ended},
    {"two searches in two records go on apart", two_searches_go_on_apart},
    {"keys wait until read, in order, past keys whose code is 0", keys_wait_until_read},
    {"cursor_to off the screen is ignored", cursor_off_the_screen_is_ignored},
    {"text buffer store, load, copy and fill", text_buffer_store_load_copy_fill},
    {"no game port reads all ones", no_game_port_reads_all_ones},
    {"asking a stick for a move brings no game port", stick_asks_bring_no_port},
    {"what the port follows is printable words, cut to the room given", stick_source_is_printable_and_cut},
    {"the mouse driver resets and moves", mouse_driver_resets_and_moves},
    {"programs run and give their status; a missing one -1, and why", programs_run_and_give_their_status},
};

// Worked out from the table, so a new row is counted without a change here.
const int contract_case_count = sizeof contract_cases / sizeof contract_cases[0];

// Has the shape of a case but is kept out of the table: it is meant for after a case, to show that
// only an empty SUB remains. Hidden and system files are asked for too, so leftovers of that kind
// are seen.
int contract_left_clean(const ContractPlace* p, char* why, int size) {
    char got[LIST_MOST * 14];
    if (!list(in(p, "*.*"), FA_DIRECTORY | FA_HIDDEN | FA_SYSTEM, got, sizeof got) || strcmp(got, "SUB\\") != 0)
        return fail(why, size, "left \"%s\"", got);
    if (!list(in(p, "SUB\\*.*"), FA_DIRECTORY | FA_HIDDEN | FA_SYSTEM, got, sizeof got) || got[0] != '\0')
        return fail(why, size, "left \"%s\" in SUB", got);
    return 1;
}
