/*
 * Runs bytes through libvterm and reads the resulting cells back as characters or rows. Replies
 * that libvterm produces while it parses collect in `answers_` until take_answers empties it. For
 * a terminal without REP, feed removes that sequence before libvterm can act on it.
 */
#include "support/replay_terminal.h"

#include <vterm.h>

#include "platform/common/cp437.h"

namespace testterm {

namespace {
void on_output(const char* s, size_t len, void* user) { static_cast<std::string*>(user)->append(s, len); }
}  // namespace

ReplayTerminal::ReplayTerminal(int columns, int rows, bool honours_rep, bool utf8)
    : columns_(columns), rows_(rows), rep_(honours_rep) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    // libvterm keeps this pointer, so `answers_` must stay at one address, which the deleted copy
    // operations ensure.
    vterm_output_set_callback(vt_, on_output, &answers_);
}

ReplayTerminal::~ReplayTerminal() { vterm_free(vt_); }

void ReplayTerminal::feed(const std::string& bytes) {
    std::string in = pending_ + bytes;
    pending_.clear();
    if (!rep_) {
        // CSI digits b goes; a sequence cut off at the end waits for the rest.
        std::string kept;
        // A sequence may be split between feeds: "ab ESC[3" passes on "ab" and holds "ESC[3"; a
        // following "bcd" completes the REP, which is dropped, and passes on "cd".
        for (std::size_t i = 0; i < in.size();) {
            if (in[i] == '\x1b') {
                if (i + 1 == in.size()) {
                    pending_ = in.substr(i);
                    break;
                }
                if (in[i + 1] == '[') {
                    std::size_t j = i + 2;
                    while (j < in.size() && in[j] >= '0' && in[j] <= '9') ++j;
                    if (j == in.size()) {
                        pending_ = in.substr(i);
                        break;
                    }
                    if (in[j] == 'b') {
                        i = j + 1;
                        continue;
                    }
                }
            }
            kept += in[i++];
        }
        in = kept;
    }
    vterm_input_write(vt_, in.data(), in.size());
}

std::string ReplayTerminal::take_answers() {
    std::string out;
    // Swapping with an empty string hands over the replies and clears the store in one step.
    out.swap(answers_);
    return out;
}

char32_t ReplayTerminal::glyph(int row, int column) const {
    VTermScreenCell cell;
    VTermPos pos;
    pos.row = row;
    pos.col = column;
    if (!vterm_screen_get_cell(screen_, pos, &cell)) return 0;
    return cell.chars[0];
}

std::string ReplayTerminal::row(int r) const {
    std::string out;
    for (int c = 0; c < columns_; ++c) {
        char32_t ch = glyph(r, c);
        append_utf8(out, ch ? ch : U' ');
    }
    return out;
}

}  // namespace testterm
