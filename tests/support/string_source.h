// A byte source over a string: what the tests type into the input parser.
#ifndef SUPPORT_STRING_SOURCE_H
#define SUPPORT_STRING_SOURCE_H

#include <cstdint>
#include <deque>
#include <string>

#include "platform/host/terminal/term_input.h"

namespace host {

class StringSource : public ByteSource {
public:
    explicit StringSource(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {}
    int get(int) override {
        if (bytes_.empty()) return -1;
        int b = bytes_.front();
        bytes_.pop_front();
        return b;
    }
    void unget(uint8_t byte) override { bytes_.push_front(byte); }
    bool empty() const { return bytes_.empty(); }

private:
    std::deque<uint8_t> bytes_;
};

}  // namespace host

#endif
