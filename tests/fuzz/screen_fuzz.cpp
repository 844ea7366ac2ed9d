// Fuzzing the text-screen primitives and the video memory under them: any
// sequence of fills, saves, restores, swaps, frames, page copies, strings and
// cells on rectangles of any size within the screen, and raw stores, loads,
// fills and copies of the text buffer at any offset and length.
//
// Checked after every operation against a model of the eight 4,000-byte
// pages, written from the cell layout (character byte, then attribute; 160
// bytes a row):
// - the whole buffer is exactly what the model says, and a save or swap
//   hands back exactly the cells the model had there (the save buffers are
//   heap blocks of exactly the rectangle's size, so AddressSanitizer sees a
//   byte written past one);
// - scr_getc and the machine's cell gives the model's cell (0 off the
//   screen);
// - a primitive kept within the screen never counts a fault; a raw access
//   counts one exactly when it does not fit in the buffer, and then changes
//   nothing (a load that does not fit gives 0xFF bytes);
// - any change to page 0 moves the video generation on, so a presenter that
//   draws only on a new generation never misses a change.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/host/pc/machine.h"
#include "screen/screen.h"
#include "support/fresh_start.h"

namespace {

constexpr unsigned kPage = 4000, kAll = 8 * kPage;

// The frame glyphs by style: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical.
const uint8_t kGlyphs[3][6] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
};

struct Model {
    uint8_t mem[kAll];
    unsigned faults = 0;

    Model() {
        for (unsigned i = 0; i < kAll; i += 2) mem[i] = 0x20, mem[i + 1] = 0x07;
    }
    uint8_t& ch(int c, int r) { return mem[(r * 80 + c) * 2]; }
    uint8_t& at(int c, int r) { return mem[(r * 80 + c) * 2 + 1]; }
    void cell(int c, int r, uint8_t character, uint8_t attr) { ch(c, r) = character, at(c, r) = attr; }
    static bool fits(unsigned offset, unsigned count) { return offset <= kAll && count <= kAll - offset; }
};

struct Rect {
    int16_t left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    size_t bytes() const { return static_cast<size_t>(width() * height() * 2); }
};

// Any rectangle within the screen.
Rect any_rect(ByteReader& in) {
    Rect r;
    r.left = static_cast<int16_t>(in.below(80));
    r.right = static_cast<int16_t>(r.left + in.below(80 - r.left));
    r.top = static_cast<int16_t>(in.below(25));
    r.bottom = static_cast<int16_t>(r.top + in.below(25 - r.top));
    return r;
}

// A heap block of exactly n bytes, filled from the input.
std::unique_ptr<uint8_t[]> block(ByteReader& in, size_t n) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[n ? n : 1]);
    uint8_t seed = in.u8();
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(mix(seed * 65537u + static_cast<uint32_t>(i)));
    return b;
}

// The rectangle's cells in the model, row by row.
std::vector<uint8_t> cells_of(Model& m, const Rect& r) {
    std::vector<uint8_t> out;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int c = r.left; c <= r.right; ++c) out.push_back(m.ch(c, row)), out.push_back(m.at(c, row));
    }
    return out;
}

void put_cells(Model& m, const Rect& r, const uint8_t* cells) {
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int c = r.left; c <= r.right; ++c, cells += 2) m.cell(c, row, cells[0], cells[1]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool trace = getenv("SCREEN_FUZZ_TRACE") != nullptr;  // each operation and the faults
    fresh_start();
    host::Video& video = host::machine().video;
    std::unique_ptr<Model> model(new Model);
    Model& m = *model;
    CHECK(memcmp(video.bytes(), m.mem, kAll) == 0);

    ByteReader in(data, size);
    for (int ops = 0; !in.done() && ops < 256; ++ops) {
        uint64_t generation = video.generation();
        std::vector<uint8_t> page0(m.mem, m.mem + kPage);
        unsigned faults = m.faults;
        uint8_t op = in.u8() % 14;
        switch (op) {
        case 0: {  // scr_fill: blanks, the attribute's low byte
            Rect r = any_rect(in);
            int16_t attr = in.s16();
            scr_fill(r.left, r.top, r.right, r.bottom, attr);
            for (int row = r.top; row <= r.bottom; ++row) {
                for (int c = r.left; c <= r.right; ++c) m.cell(c, row, 0x20, static_cast<uint8_t>(attr));
            }
            break;
        }
        case 1: {  // scr_save
            Rect r = any_rect(in);
            std::unique_ptr<uint8_t[]> buf = block(in, r.bytes());
            scr_save(r.left, r.top, r.right, r.bottom, buf.get());
            std::vector<uint8_t> want = cells_of(m, r);
            CHECK(memcmp(buf.get(), want.data(), want.size()) == 0);
            break;
        }
        case 2: {  // scr_restore
            Rect r = any_rect(in);
            std::unique_ptr<uint8_t[]> buf = block(in, r.bytes());
            std::vector<uint8_t> given(buf.get(), buf.get() + r.bytes());
            scr_restore(r.left, r.top, r.right, r.bottom, buf.get());
            CHECK(memcmp(buf.get(), given.data(), given.size()) == 0);
            put_cells(m, r, given.data());
            break;
        }
        case 3: {  // scr_swap: the buffer and the rectangle change places
            Rect r = any_rect(in);
            std::unique_ptr<uint8_t[]> buf = block(in, r.bytes());
            std::vector<uint8_t> given(buf.get(), buf.get() + r.bytes());
            std::vector<uint8_t> was = cells_of(m, r);
            scr_swap(r.left, r.top, r.right, r.bottom, buf.get());
            CHECK(memcmp(buf.get(), was.data(), was.size()) == 0);
            put_cells(m, r, given.data());
            break;
        }
        case 4: {  // scr_frame: its shadow two columns right and a row below stay on the screen
            Rect r;
            r.left = static_cast<int16_t>(in.below(77));
            r.right = static_cast<int16_t>(r.left + 1 + in.below(77 - r.left));
            r.top = static_cast<int16_t>(in.below(22));
            r.bottom = static_cast<int16_t>(r.top + 2 + in.below(22 - r.top));
            int16_t fa = in.s16(), style = static_cast<int16_t>(in.below(3)), sa = in.s16();
            scr_frame(r.left, r.top, r.right, r.bottom, fa, style, sa);
            const uint8_t* g = kGlyphs[style];
            uint8_t f = static_cast<uint8_t>(fa), s = static_cast<uint8_t>(sa);
            m.cell(r.left, r.top, g[0], f);
            m.cell(r.right, r.top, g[1], f);
            m.cell(r.left, r.bottom, g[2], f);
            m.cell(r.right, r.bottom, g[3], f);
            for (int c = r.left + 1; c < r.right; ++c) m.cell(c, r.top, g[4], f), m.cell(c, r.bottom, g[4], f);
            for (int row = r.top + 1; row < r.bottom; ++row) m.cell(r.left, row, g[5], f), m.cell(r.right, row, g[5], f);
            for (int row = r.top + 1; row <= r.bottom; ++row) m.at(r.right + 1, row) = s, m.at(r.right + 2, row) = s;
            for (int c = r.left + 2; c <= r.right + 2; ++c) m.at(c, r.bottom + 1) = s;
            break;
        }
        case 5: {  // scr_copy_page
            int16_t from = static_cast<int16_t>(in.below(8)), to = static_cast<int16_t>(in.below(8));
            scr_copy_page(from, to);
            memmove(m.mem + to * kPage, m.mem + from * kPage, kPage);
            break;
        }
        case 6: {  // scr_puts: runs on past column 79 into the next row, kept on the screen
            int16_t c = static_cast<int16_t>(in.below(80)), row = static_cast<int16_t>(in.below(25));
            int16_t attr = in.s16();
            unsigned room = 2000 - (row * 80 + c);
            unsigned n = in.below(room < 100 ? room + 1 : 100);
            std::string text;
            for (unsigned i = 0; i < n; ++i) text.push_back(static_cast<char>(in.u8() | 1));
            scr_puts(c, row, attr, text.c_str());
            for (unsigned i = 0; i < n; ++i) {
                int cell = row * 80 + c + static_cast<int>(i);
                m.mem[cell * 2] = static_cast<uint8_t>(text[i]);
                if (attr < 256) m.mem[cell * 2 + 1] = static_cast<uint8_t>(attr);
            }
            break;
        }
        case 7: {  // scr_putc: a character or attribute of 256 or more stays
            int16_t c = static_cast<int16_t>(in.below(80)), row = static_cast<int16_t>(in.below(25));
            int16_t attr = in.s16(), character = in.s16();
            scr_putc(c, row, attr, character);
            if (character < 256) m.ch(c, row) = static_cast<uint8_t>(character);
            if (attr < 256) m.at(c, row) = static_cast<uint8_t>(attr);
            break;
        }
        case 8: {  // scr_getc
            int16_t c = static_cast<int16_t>(in.below(80)), row = static_cast<int16_t>(in.below(25));
            CHECK(scr_getc(c, row) == (m.at(c, row) << 8 | m.ch(c, row)));
            break;
        }
        case 9: {  // vid_store anywhere
            uint16_t offset = in.u16(), count = in.u16();
            std::unique_ptr<uint8_t[]> src = block(in, count);
            vid_store(offset, src.get(), count);
            if (count == 0) break;
            if (!Model::fits(offset, count)) ++m.faults;
            else memcpy(m.mem + offset, src.get(), count);
            break;
        }
        case 10: {  // vid_load anywhere
            uint16_t offset = in.u16(), count = in.u16();
            std::unique_ptr<uint8_t[]> dst = block(in, count);
            vid_load(offset, dst.get(), count);
            if (count == 0) break;
            if (!Model::fits(offset, count)) {
                ++m.faults;
                for (unsigned i = 0; i < count; ++i) CHECK(dst[i] == 0xFF);
            } else {
                CHECK(memcmp(dst.get(), m.mem + offset, count) == 0);
            }
            break;
        }
        case 11: {  // vid_fill anywhere
            uint16_t offset = in.u16(), cell = in.u16(), count = in.u16();
            vid_fill(offset, cell, count);
            if (count == 0) break;
            if (!Model::fits(offset, 2u * count)) {
                ++m.faults;
                break;
            }
            for (unsigned i = 0; i < count; ++i) {
                m.mem[offset + 2 * i] = static_cast<uint8_t>(cell);
                m.mem[offset + 2 * i + 1] = static_cast<uint8_t>(cell >> 8);
            }
            break;
        }
        case 12: {  // vid_copy anywhere, of ranges that do not overlap
            uint16_t to = in.u16(), from = in.u16(), count = in.u16();
            if (to < from + count && from < to + count) break;
            vid_copy(to, from, count);
            if (count == 0) break;
            if (!Model::fits(to, count) || !Model::fits(from, count)) ++m.faults;
            else memcpy(m.mem + to, m.mem + from, count);
            break;
        }
        default: {  // the machine's own look at a cell, off the screen too
            int c = static_cast<int>(in.below(90)) - 5, row = static_cast<int>(in.below(35)) - 5;
            bool on = c >= 0 && c < 80 && row >= 0 && row < 25;
            CHECK(video.cell(c, row) == (on ? (m.at(c, row) << 8 | m.ch(c, row)) : 0));
            break;
        }
        }
        if (trace) fprintf(stderr, "op %u: faults %u, model %u\n", op, video.faults(), m.faults);
        if (op <= 8) CHECK(m.faults == faults);
        CHECK(video.faults() == m.faults);
        CHECK(memcmp(video.bytes(), m.mem, kAll) == 0);
        if (memcmp(page0.data(), m.mem, kPage) != 0) CHECK(video.generation() > generation);
    }
    return 0;
}
