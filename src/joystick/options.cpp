#include "joystick/joystick.h"
#include "platform/platform.h"
#include "ui/filedlg.h"
#include "ui/msgbox.h"

const char opt_file_name[] = "runeforg.opt";
const char opt_temp_name[] = "runeforg.$$$";

uint8_t joy_present = 0;

int16_t opt_load(OptionsRecord* rec) {
    int16_t handle = dos_open(opt_file_name, "rb");
    if (handle < 0) return 0;
    // A short file fills what it has; a longer one is read no further.
    dos_read(handle, rec, sizeof *rec);
    dos_close(handle);
    return 1;
}

int16_t opt_save(const OptionsRecord* rec) {
    // The record is written beside the options file, read back, and only
    // then put in its place, so a full disk or a failed write never leaves a
    // truncated options file behind: the other programs' settings live in it
    // too.
    int16_t handle = dos_open(opt_temp_name, "wb");
    if (handle < 0 || !file_write_checked(handle, opt_temp_name, rec, sizeof *rec)) return 0;
    if (dos_rename(opt_temp_name, opt_file_name) != 0) {
        delete_file(opt_temp_name);
        return 0;
    }
    return 1;
}

uint8_t joy_check_setup(OptionsRecord* rec) {
    int16_t x, y, buttons;
    joy_read(&x, &y, &buttons);
    if (x == -1 || y == -1) {
        joy_present = 0;
        return 0;
    }
    if (opt_load(rec) != 1) {
        // The setup utility gets no arguments; whatever it did, the file it
        // may have left is read like any other.  A setup that could not be
        // started is said, and why.
        if (run_program(RUN_WAIT, "joysetup.exe", static_cast<const char*>(0)) == -1) msg_cannot_start("joysetup.exe");
        opt_load(rec);
    }
    joy_present = 1;
    return 1;
}

void joy_wait_release(void) {
    int16_t x, y, buttons;
    do {
        joy_read(&x, &y, &buttons);
        delay_ms(5);
    } while (buttons > 0);
}
