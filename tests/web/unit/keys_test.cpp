// The page's keys: browser key names and characters to BIOS key codes.
#include <gtest/gtest.h>

#include "platform/web/dom_keys.h"

namespace {

struct KeyCase {
    const char* key;
    bool shift, ctrl, alt;
    uint16_t code;
};

TEST(PageKeys, GiveTheBiosCodesOfTheUsLayout) {
    const KeyCase cases[] = {
        {"a", false, false, false, 0x1E61},
        {"A", true, false, false, 0x1E41},
        {"1", false, false, false, 0x0231},
        {"!", true, false, false, 0x0221},
        {" ", false, false, false, 0x3920},
        {"\\", false, false, false, 0x2B5C},
        {"Enter", false, false, false, 0x1C0D},
        {"Escape", false, false, false, 0x011B},
        {"Backspace", false, false, false, 0x0E08},
        {"Tab", false, false, false, 0x0F09},
        {"Tab", true, false, false, 0x0F00},
        {"ArrowUp", false, false, false, 0x4800},
        {"ArrowDown", false, false, false, 0x5000},
        {"ArrowLeft", false, false, false, 0x4B00},
        {"ArrowRight", false, false, false, 0x4D00},
        {"Home", false, false, false, 0x4700},
        {"End", false, false, false, 0x4F00},
        {"PageUp", false, false, false, 0x4900},
        {"PageDown", false, false, false, 0x5100},
        {"Insert", false, false, false, 0x5200},
        {"Delete", false, false, false, 0x5300},
        {"F1", false, false, false, 0x3B00},
        {"F2", false, false, false, 0x3C00},
        {"F10", false, false, false, 0x4400},
        {"F11", true, false, false, 0},  // the browser's, shifted or not
        // Alt with a letter, as the terminal gives it.
        {"x", false, false, true, 0x2D00},
        // Code page 437 characters typed on other layouts: the code alone.
        {"\xC3\xA9", false, false, false, 0x0082},  // é
        {"\xC2\xBD", false, false, false, 0x00AB},  // ½
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(web::key_code_for(c.key, c.shift, c.ctrl, c.alt), c.code) << c.key;
}

TEST(PageKeys, KeysWithoutACodeAreLeftToTheBrowser) {
    const char* none[] = {"Shift", "Control", "Alt", "Dead", "Unidentified", "F13", "F0", "Fn",
                          "\xE2\x82\xAC" /* € */, ""};
    for (const char* key : none) EXPECT_EQ(web::key_code_for(key, false, false, false), 0) << key;
    EXPECT_EQ(web::key_code_for("1", false, false, true), 0);   // Alt+digit gives no scan code here
}

// Reload, full screen, the developer tools, and whatever Ctrl or Meta
// does in the browser (the address bar, tabs, zoom) stay the browser's.
TEST(PageKeys, TheBrowsersOwnKeysAreLeftToIt) {
    for (const char* key : {"F5", "F11", "F12"}) EXPECT_EQ(web::key_code_for(key, false, false, false), 0) << key;
    for (const char* key : {"r", "l", "t", "w", "I", "+", "=", "-", "0", "c", "v", "Tab", "Enter", "F1", "ArrowUp"}) {
        EXPECT_EQ(web::key_code_for(key, false, true, false), 0) << "Ctrl+" << key;
        EXPECT_EQ(web::key_code_for(key, true, true, false), 0) << "Ctrl+Shift+" << key;
        EXPECT_EQ(web::key_code_for(key, false, false, false, true), 0) << "Meta+" << key;
        EXPECT_EQ(web::key_code_for(key, false, true, true), 0) << "Ctrl+Alt+" << key;
    }
}

}  // namespace
