// Screen assertions that read like a table of rows: "row r, from column c,
// reads this text in this attribute".
#ifndef TESTS_SUPPORT_SCREEN_ROWS_H
#define TESTS_SUPPORT_SCREEN_ROWS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/scripted_machine.h"

namespace rows {

// Shows a string of code page 437 bytes readably: printable ASCII as it is,
// anything else as \xNN.
inline std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// The text from column, row on reads `text`, every one of its cells in `attr`.
inline ::testing::AssertionResult reads(const host::ScriptedMachine& sm, int column, int row,
                                        const std::string& text, uint8_t attr) {
    std::string got = sm.text(column, row, static_cast<int>(text.size()));
    if (got != text) {
        return ::testing::AssertionFailure() << "row " << row << " from column " << column << " reads \""
                                             << shown(got) << "\", not \"" << shown(text) << "\"";
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint8_t a = sm.attr(column + static_cast<int>(i), row);
        if (a != attr) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "row %d column %d has attribute 0x%02X, not 0x%02X", row,
                          column + static_cast<int>(i), a, attr);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// The text from column, row on reads `text`, whatever its colours.
inline ::testing::AssertionResult reads(const host::ScriptedMachine& sm, int column, int row,
                                        const std::string& text) {
    std::string got = sm.text(column, row, static_cast<int>(text.size()));
    if (got == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " from column " << column << " reads \""
                                         << shown(got) << "\", not \"" << shown(text) << "\"";
}

}  // namespace rows

#endif
