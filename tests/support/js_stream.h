// What the tests of the js_event sources build on: records as the kernel's
// joystick interface writes them, a scratch folder, and a FIFO a stick reads.
#ifndef SUPPORT_JS_STREAM_H
#define SUPPORT_JS_STREAM_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/host/sticks/stick_jsdev.h"

namespace js_stream {

// One js_event record: time, value, type, number (little-endian).
inline std::string record(int16_t value, uint8_t type, uint8_t number, uint32_t time = 0x2010) {
    unsigned char r[8] = {static_cast<unsigned char>(time), static_cast<unsigned char>(time >> 8),
                          static_cast<unsigned char>(time >> 16), static_cast<unsigned char>(time >> 24),
                          static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                          type, number};
    return std::string(reinterpret_cast<char*>(r), 8);
}

// A scratch folder, removed with all it holds at the end of the scope.
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/rf_sticks_XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

inline void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Makes a FIFO at `path` and opens the stick on it, nobody writing yet.
inline ::testing::AssertionResult open_fifo(const std::string& path, host::JsdevStick& stick) {
    if (mkfifo(path.c_str(), 0600) != 0) return ::testing::AssertionFailure() << "mkfifo " << path << " failed";
    std::string error;
    if (!stick.open(path, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

}  // namespace js_stream

#endif
