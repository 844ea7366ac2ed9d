// Video memory of the emulated PC: the colour text buffer at segment 0xB800,
// eight pages of 4000 bytes, page 0 the visible one.  Accesses past the end of
// the buffer are dropped (reads give 0xFF) and counted, so a test can see a
// module that writes off the screen.
#ifndef HOST_VIDEO_H
#define HOST_VIDEO_H

#include <cstdint>

#include "platform/platform.h"

namespace host {

class Video {
public:
    static constexpr unsigned kBytes = VID_PAGES * VID_PAGE_BYTES;

    Video() { clear(); }

    // Every cell of every page becomes a blank in light grey on black.
    void clear();

    void store(unsigned offset, const void* source, unsigned count);
    void load(unsigned offset, void* destination, unsigned count);
    void copy(unsigned destination, unsigned source, unsigned count);
    void fill(unsigned offset, uint16_t cell, unsigned count);

    // The cell at column, row of page 0: character low byte, attribute high.
    uint16_t cell(int column, int row) const;
    const uint8_t* bytes() const { return mem_; }

    // Bumped by every change that touches page 0, so a presenter can tell
    // whether anything needs to be looked at.
    uint64_t generation() const { return generation_; }
    // Accesses that fell outside the buffer.
    unsigned faults() const { return faults_; }

private:
    bool in_range(unsigned offset, unsigned count);
    void touched(unsigned offset) { if (offset < VID_PAGE_BYTES) ++generation_; }

    uint8_t mem_[kBytes];
    uint64_t generation_ = 0;
    unsigned faults_ = 0;
};

}  // namespace host

#endif
