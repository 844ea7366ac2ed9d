/*
 * Holds the text buffer as bytes and checks each access by offset before touching it. Writes that
 * begin in page 0 raise the generation; as ranges run upward, no write that reaches page 0 is
 * missed.
 */
#include "platform/host/pc/video.h"

#include <cstring>

namespace host {

void Video::clear() {
    // One blank, then the cleared part copied onto what follows it.
    mem_[0] = 0x20;
    mem_[1] = 0x07;
    // The cleared part doubles each round, so source and target never overlap; the last copy is
    // cut to what is left.
    for (unsigned done = 2; done < kBytes; done *= 2) {
        std::memcpy(mem_ + done, mem_, done < kBytes - done ? done : kBytes - done);
    }
    ++generation_;
}

bool Video::in_range(unsigned offset, unsigned count) {
    // Testing the offset first keeps the subtraction from wrapping, as offset + count could.
    if (offset <= kBytes && count <= kBytes - offset) return true;
    ++faults_;
    return false;
}

void Video::store(unsigned offset, const void* source, unsigned count) {
    if (count == 0 || !in_range(offset, count)) return;
    std::memcpy(mem_ + offset, source, count);
    touched(offset);
}

void Video::load(unsigned offset, void* destination, unsigned count) {
    if (count == 0) return;
    if (!in_range(offset, count)) {
        // One byte too many turns the whole read into 0xFF, including the part inside the buffer.
        std::memset(destination, 0xFF, count);
        return;
    }
    std::memcpy(destination, mem_ + offset, count);
}

void Video::copy(unsigned destination, unsigned source, unsigned count) {
    if (count == 0 || !in_range(destination, count) || !in_range(source, count)) return;
    // The two ranges may overlap, as in scrolling, hence memmove.
    std::memmove(mem_ + destination, mem_ + source, count);
    touched(destination);
}

void Video::fill(unsigned offset, uint16_t cell, unsigned count) {
    // More cells than the buffer holds never fit (and their bytes would not
    // fit in an unsigned either).
    if (count == 0) return;
    if (count > kBytes / 2) {
        ++faults_;
        return;
    }
    if (!in_range(offset, count * 2)) return;
    for (unsigned i = 0; i < count; ++i) {
        mem_[offset + 2 * i] = static_cast<uint8_t>(cell);
        mem_[offset + 2 * i + 1] = static_cast<uint8_t>(cell >> 8);
    }
    touched(offset);
}

uint16_t Video::cell(int column, int row) const {
    if (column < 0 || column > 79 || row < 0 || row > 24) return 0;
    // Row 24, column 79 is at 24 * 160 + 158 = 3998, the last cell of page 0.
    unsigned at = static_cast<unsigned>(row) * 160 + static_cast<unsigned>(column) * 2;
    return static_cast<uint16_t>(mem_[at] | (mem_[at + 1] << 8));
}

}  // namespace host
