// SELFTEST: checks the DOS runtime and platform layer on the machine it runs
// on and writes one line a check to SELFTEST.TXT: "PASS name" or
// "FAIL name: detail".  The platform's contract is the list of cases the
// unit tests run on the emulated PC (tests/support/platform_contract.h);
// the rest is what only DOS has.  Expects to be started as
//     STUFFKEY 0000 011B 0000 4800
//     SELFTEST one  two
// in a directory that also holds RF.EXE (the stand-in shell), with a mouse
// driver, no game port, and a second folder mounted as D:.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/dos/regs.h"
#include "platform/platform.h"
#include "support/platform_contract.h"

static int16_t report = -1;
static int failures = 0;

static void line(const char* text) { dos_write(report, text, static_cast<uint16_t>(strlen(text))); }

static void check(const char* name, bool ok, const char* detail = "") {
    char text[260];
    if (!ok) ++failures;
    snprintf(text, sizeof text, ok ? "PASS %s\r\n" : "FAIL %s: %s\r\n", name, detail);
    line(text);
}

// A static object with a constructor: the start-up must have run it.
struct Constructed {
    int value;
    Constructed() : value(1234) {}
};
static Constructed constructed;

static uint16_t bios_ticks() { return far_peekw(0x40, 0x6C); }

static bool file_is(const char* path, const void* data, uint16_t count) {
    static uint8_t buffer[600];
    int16_t h = dos_open(path, "rb");
    if (h < 0) return false;
    uint16_t n = dos_read(h, buffer, sizeof buffer);
    dos_close(h);
    return n == count && memcmp(buffer, data, count) == 0;
}

static bool write_file(const char* path, const void* data, uint16_t count) {
    int16_t h = dos_open(path, "wb");
    if (h < 0) return false;
    uint16_t n = dos_write(h, data, count);
    return dos_close(h) == 0 && n == count;
}

static void test_format() {
    char b[40];
    char detail[80];
    static const struct {
        const char* format;
        int value;
        const char* expected;
    } numbers[] = {
        {"%3d", -1, " -1"},     {"%3d", 5, "  5"},     {"%3d", 768, "768"},  {"%d", -32768, "-32768"},
        {"%5u", 65535, "65535"}, {"%04x", 0x2b, "002b"}, {"%X", 0xBEEF, "BEEF"}, {"%-4d|", 7, "7   |"},
        {"%05d", -42, "-0042"}, {"%.3d", 9, "009"},    {"%c", 'Q', "Q"},      {"%i%%", 50, "50%"},
    };
    bool ok = true;
    for (const auto& c : numbers) {
        snprintf(b, sizeof b, c.format, c.value);
        if (strcmp(b, c.expected) != 0) {
            snprintf(detail, sizeof detail, "'%s' gave '%s'", c.format, b);
            ok = false;
            break;
        }
    }
    check("snprintf numbers", ok, detail);
    snprintf(b, sizeof b, "%ld/%lu", -100000L, 4000000000UL);
    check("snprintf long", strcmp(b, "-100000/4000000000") == 0, b);
    snprintf(b, sizeof b, "[%-6s][%6s][%.2s][%s]", "Up", "Down", "abc", "");
    check("snprintf strings", strcmp(b, "[Up    ][  Down][ab][]") == 0, b);
    snprintf(b, sizeof b, "[%*s][%-*s][%*d][%.*s]", 5, "ab", 4, "c", -4, 7, 2, "xyz");
    check("snprintf widths from arguments", strcmp(b, "[   ab][c   ][7   ][xy]") == 0, b);
    int n = snprintf(b, 4, "abcdef%d", 12);
    check("snprintf truncates", n == 8 && strcmp(b, "abc") == 0, b);
    char line1[81];
    snprintf(line1, sizeof line1, "             X:%3d      1:%s", -1, "Down");
    check("snprintf readout line", strcmp(line1, "             X: -1      1:Down") == 0, line1);
}

static void test_strings() {
    char b[16];
    bool ok = strlen("abc") == 3 && strcmp("abc", "abd") < 0 && strcmp("b", "a") > 0 && strcmp("x", "x") == 0 &&
              strncmp("abcX", "abcY", 3) == 0 && strncmp("ab", "abc", 5) < 0;
    strcpy(b, "joy");
    strcat(b, "test");
    ok = ok && strcmp(b, "joytest") == 0;
    strncat(b, ".exe!!", 4);
    ok = ok && strcmp(b, "joytest.exe") == 0;
    ok = ok && strchr(b, '.') == b + 7 && strrchr("a\\b\\c", '\\') != nullptr && *(strrchr("a\\b\\c", '\\') + 1) == 'c';
    ok = ok && strchr(b, 'z') == nullptr && strstr(b, "test") == b + 3 && strstr(b, "xyz") == nullptr;
    memset(b, 'x', sizeof b);
    strncpy(b, "ab", 5);
    ok = ok && memcmp(b, "ab\0\0\0xx", 7) == 0;
    strcpy(b, "123456789");
    memmove(b + 2, b, 5);
    ok = ok && strcmp(b, "121234589") == 0;
    memmove(b, b + 2, 5);
    ok = ok && strcmp(b, "123454589") == 0;
    check("string routines", ok, b);
}

static void test_heap() {
    uint8_t* a = static_cast<uint8_t*>(malloc(1000));
    uint8_t* b = static_cast<uint8_t*>(malloc(1000));
    uint8_t* c = static_cast<uint8_t*>(malloc(900));
    bool ok = a && b && c && (a + 1000 <= b || b + 1000 <= a) && (b + 1000 <= c || c + 900 <= b) &&
              (a + 1000 <= c || c + 900 <= a);
    if (ok) {
        memset(a, 1, 1000);
        memset(b, 2, 1000);
        memset(c, 3, 900);
        ok = a[999] == 1 && b[0] == 2 && b[999] == 2 && c[899] == 3;
    }
    check("malloc three work blocks", ok);
    free(b);
    uint8_t* d = static_cast<uint8_t*>(malloc(500));
    check("malloc reuses a freed block", d == b);
    free(nullptr);
    free(a);
    free(c);
    free(d);
    // Everything given back merges into one block again.
    uint8_t* big = static_cast<uint8_t*>(malloc(3500));
    check("free merges neighbours", big != nullptr);
    free(big);
    check("malloc refuses what does not fit", malloc(60000) == nullptr && malloc(0) == nullptr);
}

// What only a DOS with more than one drive shows: D: is a second folder
// mounted for the self-test.  DOS cannot rename across drives, and that
// failure must not cost the file over there.
static void test_other_drive() {
    write_file("D:\\ST4.TMP", "keep", 4);
    write_file("ST5.TMP", "new", 3);
    check("rename onto another drive fails and keeps its target",
          dos_rename("ST5.TMP", "D:\\ST4.TMP") == -1 && file_is("D:\\ST4.TMP", "keep", 4) &&
              file_is("ST5.TMP", "new", 3));
    delete_file("D:\\ST4.TMP");
    delete_file("ST5.TMP");
}

// At a drive's root DOS lists the volume label too: it is left out unless it
// alone is asked for.
static void test_root_search() {
    FindRecord rec;
    int labels = 0, dots = 0, self = 0;
    for (int16_t got = find_first("*.*", &rec, FA_DIRECTORY | FA_HIDDEN | FA_SYSTEM | FA_LABEL); got == 0;
         got = find_next(&rec)) {
        if (rec.name[0] == '.') ++dots;
        if (rec.attrib & FA_LABEL) ++labels;
        if (strcmp(rec.name, "SELFTEST.COM") == 0) ++self;
    }
    char detail[60];
    snprintf(detail, sizeof detail, "labels %d dots %d SELFTEST.COM %d", labels, dots, self);
    check("find at the root leaves out the volume label", labels == 0 && dots == 0 && self == 1, detail);
}

// The text buffer the platform's vid_* routines reach is the one at B800h.
static void test_video_segment() {
    vid_store(VID_PAGE_BYTES + 2, "xyz", 3);
    check("the text buffer is at segment B800h", far_peek(0xB800, VID_PAGE_BYTES + 2) == 'x' &&
                                                     far_peek(0xB800, VID_PAGE_BYTES + 4) == 'z');
}

static void make_directory(const char* path, uint16_t function) {
    DosRegs r{};
    r.ax = function;
    r.dx = dos_offset(path);
    dos_int<0x21>(r);
}

static void cursor_now(int16_t* column, int16_t* row) {
    DosRegs r{};
    r.ax = 0x0300;
    dos_int<0x10>(r);
    *column = static_cast<int16_t>((r.dx & 0xFF) + 1);
    *row = static_cast<int16_t>((r.dx >> 8) + 1);
}

// The platform's contract, case by case, in CT holding only the empty SUB.
static void test_contract() {
    make_directory("CT", 0x3900);
    make_directory("CT\\SUB", 0x3900);
    const ContractPlace place = {"CT\\", cursor_now};
    for (int k = 0; k < contract_case_count; ++k) {
        static char why[160];
        why[0] = '\0';
        const ContractCase& c = contract_cases[k];
        bool ok = c.run(&place, why, sizeof why) && contract_left_clean(&place, why, sizeof why);
        check(c.name, ok, why);
    }
    make_directory("CT\\SUB", 0x3A00);
    make_directory("CT", 0x3A00);
}

static void test_delay() {
    char detail[40];
    uint16_t start = bios_ticks();
    while (bios_ticks() == start) {
    }
    start = bios_ticks();
    delay_ms(1000);
    uint16_t one = static_cast<uint16_t>(bios_ticks() - start);
    start = bios_ticks();
    for (int i = 0; i < 20; ++i) delay_ms(50);
    uint16_t twenty = static_cast<uint16_t>(bios_ticks() - start);
    snprintf(detail, sizeof detail, "1000 ms: %u ticks, 20 x 50 ms: %u ticks", one, twenty);
    // 1000 ms is 18.2 ticks.
    check("delay_ms", one >= 18 && one <= 20 && twenty >= 18 && twenty <= 21, detail);
    line("INFO ");
    line(detail);
    line("\r\n");
}

static void test_programs() {
    static const uint8_t tail[] = {5, ' ', 'A', ' ', 'B', 'C', 0x0D};
    int16_t status = run_program(RUN_WAIT, "RF.EXE", "RF.EXE", "A", "BC", nullptr);
    check("run_program waits and gives the exit status", status == 7 && file_is("RFTAIL.BIN", tail, sizeof tail));
    static const uint8_t empty[] = {0, 0x0D};
    status = run_program(RUN_WAIT, "rf.exe", "rf.exe", nullptr);
    check("run_program with no arguments", status == 7 && file_is("RFTAIL.BIN", empty, sizeof empty));
    // A list without even the program's name: the pointer past its end is
    // not an argument.
    status = run_program(RUN_WAIT, "RF.EXE", nullptr, "JUNK", nullptr);
    check("run_program with an empty argument list", status == 7 && file_is("RFTAIL.BIN", empty, sizeof empty));
    char longer[130];
    memset(longer, 'x', 125);
    longer[125] = '\0';
    check("run_program with a tail of 126", run_program(RUN_WAIT, "RF.EXE", "RF.EXE", longer, nullptr) == 7);
    longer[125] = 'x';
    longer[126] = '\0';
    check("run_program refuses a longer tail", run_program(RUN_WAIT, "RF.EXE", "RF.EXE", longer, nullptr) == -1);
    delete_file("RFTAIL.BIN");
    delete_file("RFSCR.BIN");
    delete_file("RFKEY.BIN");
}

int main(int argc, char** argv) {
    report = dos_open("SELFTEST.TXT", "wb");
    if (report < 0) return 1;
    check("static constructors ran", constructed.value == 1234);
    bool named = argc >= 1 && strlen(argv[0]) >= 12 && strcmp(argv[0] + strlen(argv[0]) - 12, "SELFTEST.COM") == 0;
    check("argv[0] is the program's path", named, argv[0]);
    check("arguments split at blanks", argc == 3 && strcmp(argv[1], "one") == 0 && strcmp(argv[2], "two") == 0 &&
                                           argv[3] == nullptr);
    test_contract();
    test_format();
    test_strings();
    test_heap();
    test_other_drive();
    test_root_search();
    test_video_segment();
    test_programs();
    test_delay();
    line(failures == 0 ? "DONE\r\n" : "DONE with failures\r\n");
    dos_close(report);
    return failures == 0 ? 0 : 3;
}
