// Keeping a caller's block of data in a file of its own type: load it from a
// chosen file, save it under a typed name, delete a chosen file.
#ifndef UI_FILEDLG_H
#define UI_FILEDLG_H

#include <stdint.h>

enum {
    FILE_NAME_MAX = 30,   // characters file_current_name holds
    FILE_EXT_MAX = 12,    // longest extension, its dot included, the dialogs take
    FILE_DELETE_MAX = 81  // longest directory + name path_delete takes
};

// The path of the file last loaded with remembering or last saved; empty at
// start.  A path longer than FILE_NAME_MAX is not remembered: the name is
// emptied instead, so that no later save takes a cut, different path for it.
extern char file_current_name[FILE_NAME_MAX + 1];

// The name of the file a save writes first, beside the target; it replaces
// the target only once the whole block is written and closed.  When a file
// of that name is already there, the $ before the dot becomes 0 to 9 in turn
// so that no file of the user's is overwritten.
#define FILE_SAVE_TEMP "RFSAVE$$.TMP"

// Writes `size` bytes of `block` through `handle`, a file that a "wb" open
// has just made under `path`, closes it and reads it back.  1 when it holds
// exactly the block; otherwise the file is deleted and 0.  A drive may say a
// write was done that never landed (DOSBox on a full host disk does): only
// what reads back counts, so nothing is put in an old file's place before.
int16_t file_write_checked(int16_t handle, const char* path, const void* block, uint16_t size);

// Lets the user choose a file of extension `ext` in `dir` and reads `size`
// bytes of it into `block`; with `remember` the path becomes the current
// name.  1 when read, 0 when given up or the file did not open.
int16_t file_load(const char* prompt, const char* ext, const char* dir, uint16_t size, void* block,
                  int16_t remember);
// Asks for a name (offering the current name, or `default_name` while there
// is none), asks before replacing another existing file and writes the block.
// 1 when the file was written, 0 when the user gave up.
int16_t file_save(const char* prompt, const char* ext, const char* default_name, uint16_t size,
                  const void* block);
// Lets the user choose a file and deletes it after asking.  1 when deleted;
// a file that cannot be deleted (read-only, say) is said so and gives 0.
int16_t file_delete(const char* prompt, const char* ext, const char* dir);
// Deletes dir + name.  1 when deleted, 0 otherwise (and for a path longer
// than FILE_DELETE_MAX, which is not cut into another one).
int16_t path_delete(const char* name, const char* dir);

#endif
