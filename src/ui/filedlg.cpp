#include "ui/filedlg.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "ui/filesel.h"
#include "ui/input.h"
#include "ui/msgbox.h"

char file_current_name[FILE_NAME_MAX + 1] = "";

// A working path: what the file selector or the input dialog gives back, and
// the extension.
enum { FILE_PATH_BYTES = FSEL_PATH_MAX + FILE_EXT_MAX + 1 };

static void file_remember(const char* path) {
    if (strlen(path) <= FILE_NAME_MAX) strcpy(file_current_name, path);
    else file_current_name[0] = '\0';
}

// Copies at most `max` characters of `text`.
static void file_copy(char* out, const char* text, size_t max) {
    size_t n = strlen(text);
    if (n > max) n = max;
    memcpy(out, text, n);
    out[n] = '\0';
}

static uint8_t file_fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Equal with the letters a to z taken as A to Z.
static int16_t file_same(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (file_fold(static_cast<uint8_t>(*a)) != file_fold(static_cast<uint8_t>(*b))) return 0;
        if (*a == '\0') return 1;
    }
}

static int16_t file_exists(const char* path) {
    int16_t h = dos_open(path, "rb");
    if (h < 0) return 0;
    dos_close(h);
    return 1;
}

static int16_t file_answer_is(uint16_t answer, char letter) {
    uint8_t c = static_cast<uint8_t>(answer & 0xFF);
    return c == static_cast<uint8_t>(letter) || c == static_cast<uint8_t>(letter + 32);
}

int16_t file_load(const char* prompt, const char* ext, const char* dir, uint16_t size, void* block,
                  int16_t remember) {
    char path[FILE_PATH_BYTES];
    if (strlen(ext) > FILE_EXT_MAX) return 0;
    file_copy(path, dir, FSEL_FIELD);
    if (file_select(5, 7, prompt, ext, path) == 0) return 0;
    int16_t h = dos_open(path, "rb");
    if (h < 0) {
        msg_box("Can't Find file!", "(C)ontinue");
        return 0;
    }
    dos_read(h, block, size);
    dos_close(h);
    if (remember) file_remember(path);
    return 1;
}

// Whether the file at `path` holds exactly `size` bytes, those of `block`.
static int16_t file_holds(const char* path, const void* block, uint16_t size) {
    int16_t h = dos_open(path, "rb");
    if (h < 0) return 0;
    const uint8_t* want = static_cast<const uint8_t*>(block);
    enum { CHUNK = 64 };
    uint8_t chunk[CHUNK];
    int16_t same = 1;
    for (uint16_t at = 0; same && at < size;) {
        uint16_t n = size - at < CHUNK ? static_cast<uint16_t>(size - at) : static_cast<uint16_t>(CHUNK);
        same = dos_read(h, chunk, n) == n && memcmp(chunk, want + at, n) == 0;
        at = static_cast<uint16_t>(at + n);
    }
    if (same && dos_read(h, chunk, 1) != 0) same = 0;  // longer than the block
    dos_close(h);
    return same;
}

int16_t file_write_checked(int16_t handle, const char* path, const void* block, uint16_t size) {
    uint16_t written = dos_write(handle, block, size);
    int16_t closed = dos_close(handle);
    if (written == size && closed == 0 && file_holds(path, block, size)) return 1;
    delete_file(path);
    return 0;
}

// Writes the block to a temporary file beside `path` and puts it in the
// file's place once every byte is written, the file closed and read back as
// written, so a failing disk never costs the old file.
static int16_t file_write_safely(const char* path, uint16_t size, const void* block) {
    char temp[FILE_PATH_BYTES + sizeof FILE_SAVE_TEMP];
    size_t dir = strlen(path);
    while (dir > 0 && path[dir - 1] != '\\' && path[dir - 1] != ':') --dir;
    memcpy(temp, path, dir);
    strcpy(temp + dir, FILE_SAVE_TEMP);
    char* spare = temp + dir + 7;  // the second $
    // The first free name that can be made; a name that cannot (whatever
    // holds it) gives way to the next.  When every name is taken, by files
    // that earlier saves left behind, the last of them is used again.
    int16_t h = -1;
    for (char digit = '0'; h < 0; ++digit) {
        if (!file_same(temp, path) && !file_exists(temp)) h = dos_open(temp, "wb");
        if (h >= 0 || digit > '9') break;
        *spare = digit;
    }
    if (h < 0 && !file_same(temp, path)) h = dos_open(temp, "wb");
    if (h < 0 || !file_write_checked(h, temp, block, size)) return 0;
    if (dos_rename(temp, path) == 0) return 1;
    delete_file(temp);
    return 0;
}

int16_t file_save(const char* prompt, const char* ext, const char* default_name, uint16_t size,
                  const void* block) {
    char name[FILE_NAME_MAX + 2];
    char path[FILE_PATH_BYTES];
    if (strlen(ext) > FILE_EXT_MAX) return 0;

    file_copy(name, file_current_name[0] != '\0' ? file_current_name : default_name, FILE_NAME_MAX);
    if (char* dot = strchr(name, '.')) *dot = '\0';
    if (input_box(2, 7, FILE_NAME_MAX, prompt, name) == 0) return 0;
    strcpy(path, name);
    strcat(path, ext);

    if (!file_same(path, file_current_name) && file_exists(path)) {
        uint16_t answer = msg_box("This file already exists! Saving now will destroy the old file!",
                                  "(C)ontinue save    (D)o not save");
        if (!file_answer_is(answer, 'C')) return 0;
    }
    while (!file_write_safely(path, size, block)) {
        if (file_answer_is(msg_box("Unable to Save!", "(E)xit (R)etry"), 'E')) return 0;
    }
    file_remember(path);
    return 1;
}

int16_t file_delete(const char* prompt, const char* ext, const char* dir) {
    char path[FILE_PATH_BYTES];
    char question[40 + FILE_PATH_BYTES];
    if (strlen(ext) > FILE_EXT_MAX) return 0;
    file_copy(path, dir, FSEL_FIELD);
    if (file_select(8, 10, prompt, ext, path) == 0) return 0;
    snprintf(question, sizeof question, "Are you sure you want to delete %s", path);
    if (!file_answer_is(msg_box(question, "         (D)elete    (E)xit"), 'D')) return 0;
    if (path_delete(path, "") == 1) return 1;
    // Refused (a read-only file, say): the person who chose Delete is told.
    msg_box("Unable to Delete!", "(C)ontinue");
    return 0;
}

int16_t path_delete(const char* name, const char* dir) {
    char full[FILE_DELETE_MAX + 1];
    if (snprintf(full, sizeof full, "%s%s", dir, name) >= static_cast<int>(sizeof full)) return 0;
    return delete_file(full) == 0 ? 1 : 0;
}
