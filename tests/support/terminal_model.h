// A caller's terminal without a pseudo-terminal: bytes from a line go into a libvterm screen
// (in UTF-8 mode, or reading each byte as its code page 437 glyph, as a DOS terminal shows
// it), and what the terminal answers (a cursor position report) is kept for the line. As on
// the terminals callers use for boards, ESC [2J also homes the cursor.
//
// AtOnceTerminal is the other kind: a board's DOS terminal, 80 columns of code page 437, whose
// cursor goes to the next row the moment column 80 is drawn (scrolling at the bottom).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace test_support {

// What the tests read of any caller's terminal.
class CallerScreen {
public:
    virtual ~CallerScreen() = default;
    virtual void feed(std::string_view bytes) = 0;
    // What the terminal sent back since the last call.
    virtual std::string take_answers() = 0;
    // Columns first to last (from 1) of a row, blanks kept, as UTF-8 text.
    virtual std::string cells(int row, int first, int last) const = 0;
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    // The screen as UTF-8 text; rows from 1, trailing blanks dropped.
    std::string row(int row) const;
    std::string text() const;
};

class TerminalModel : public CallerScreen {
public:
    enum class Charset { Utf8, Cp437 };
    TerminalModel(int rows, int cols, Charset charset);
    ~TerminalModel() override;
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    void feed(std::string_view bytes) override;
    std::string take_answers() override;
    std::string cells(int row, int first, int last) const override;
    // Auto-wrap at the right margin on (the default) or off, as DECAWM sets it.
    void set_auto_wrap(bool on);
    // A form feed clears the screen and homes the cursor, as on a board's terminal (libvterm
    // takes it as a line feed).
    void set_form_feed_clears(bool on) { form_feed_clears_ = on; }
    int rows() const override { return rows_; }
    int cols() const override { return cols_; }

private:
    static void write_back(const char* bytes, size_t length, void* self);

    int rows_, cols_;
    Charset charset_;
    std::string answers_;
    std::size_t clear_matched_ = 0;  // bytes of ESC [2J seen so far
    bool form_feed_clears_ = false;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

// Glyphs, CR, LF, BS, TAB, form feed (clears and homes), and ESC [ with A-H, J, K, f, m, s, u
// and the position report 6n; ESC 7 and 8. Anything else is passed over.
class AtOnceTerminal : public CallerScreen {
public:
    static constexpr int COLS = 80;
    explicit AtOnceTerminal(int rows);
    void feed(std::string_view bytes) override;
    std::string take_answers() override;
    std::string cells(int row, int first, int last) const override;
    int rows() const override { return rows_; }
    int cols() const override { return COLS; }
    // The cursor, from 1.
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }

private:
    enum class Parse : uint8_t { Text, Escape, Csi };
    void put(uint8_t byte);
    void control(uint8_t byte);
    void dispatch(uint8_t final);
    void line_feed();
    void erase(int row, int first, int last);
    int parameter(std::size_t index, int fallback) const {
        return index < parameters_.size() && parameters_[index] > 0 ? parameters_[index] : fallback;
    }

    int rows_;
    std::vector<std::string> screen_;  // code page 437 bytes, a row each
    int row_ = 0, column_ = 0, saved_row_ = 0, saved_column_ = 0;
    Parse parse_ = Parse::Text;
    bool private_ = false;
    std::vector<int> parameters_;
    std::string answers_;
};

}  // namespace test_support
