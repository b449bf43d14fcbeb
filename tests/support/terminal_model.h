// A caller's terminal without a pseudo-terminal: bytes from a line go into a libvterm screen
// (in UTF-8 mode, or reading each byte as its code page 437 glyph, as a DOS terminal shows
// it), and what the terminal answers (a cursor position report) is kept for the line. As on
// the terminals callers use for boards, ESC [2J also homes the cursor.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace test_support {

class TerminalModel {
public:
    enum class Charset { Utf8, Cp437 };
    TerminalModel(int rows, int cols, Charset charset);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    void feed(std::string_view bytes);
    // What the terminal sent back since the last call.
    std::string take_answers();

    // The screen as UTF-8 text; rows from 1, trailing blanks dropped.
    std::string row(int row) const;
    // Columns first to last (from 1) of a row, blanks kept.
    std::string cells(int row, int first, int last) const;
    // Auto-wrap at the right margin on (the default) or off, as DECAWM sets it.
    void set_auto_wrap(bool on);
    std::string text() const;
    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    static void write_back(const char* bytes, size_t length, void* self);

    int rows_, cols_;
    Charset charset_;
    std::string answers_;
    std::size_t clear_matched_ = 0;  // bytes of ESC [2J seen so far
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

}  // namespace test_support
