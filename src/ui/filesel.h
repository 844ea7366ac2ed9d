// The file selector: a one-row input window with a 30-column name field and,
// hanging under it, a list of the files of one extension in the dialog's
// directory.  Typing a backslash moves the list to the directory typed so far.
#ifndef UI_FILESEL_H
#define UI_FILESEL_H

#include <stdint.h>

enum {
    FSEL_NAMES = 100,       // entries of the name table; entry 0 is always empty
    FSEL_ENTRY = 9,         // bytes an entry: a base name of up to 8 and a NUL
    FSEL_FIELD = 30,        // columns of the name field, longest directory
    FSEL_PATH_MAX = 38      // longest chosen path before its extension
};

// Fills `table` (FSEL_NAMES x FSEL_ENTRY bytes) with the base names of the
// files in `dir` (empty, or ending in a backslash or a colon) that match
// `pattern`.  Returns 1 + the names stored, or 0 after telling the user that
// the directory does not exist.
int16_t dir_list(const char* pattern, const char* dir, char* table);

// Runs the dialog with its input window's inside at x, y.  `path` holds the
// directory listed first (at most 30 characters; a longer text is cut) and
// must hold FSEL_PATH_MAX characters, the extension and the NUL.  Returns the
// length of the chosen path without its extension, which `path` then holds
// with the extension; 0 when nothing was chosen, when y is 20 or more, or when
// the work blocks cannot be had, the last two without drawing anything.
int16_t file_select(int16_t x, int16_t y, const char* prompt, const char* ext, char* path);

#endif
