#include "door/app/pause_animations.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "door/app/pause_timing.h"
#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"

namespace {

// Each frame is drawn, then the carriage returns bring the cursor back to column 1 of its
// line for the next frame to overwrite it; the delay paces the frames.
enum class StepOrder { FrameReturnsDelay, FrameDelayReturns };

struct Frame {
    uint8_t spaces;    // leading spaces, in the current colour
    const char* text;  // pipe codes and characters after them
};

struct Animation {
    std::span<const Frame> frames;
    uint8_t marked;    // the frame that sets the black background ahead of its spaces
    StepOrder order;
    uint8_t returns;
    uint8_t delay_ms;
};

constexpr Frame BRACES[] = {
    {28, "|01-|09}|15x|09{|01- |15Press A Key |01-|09}|15x|09{|01-"},
    {28, "|01-|09}|15X|09{|01- |15Press A Key |01-|09}|15X|09{|01-"},
};

// The text between the brackets of the growing and typing animations is 11 characters wide.
#define BRACKETED(text) "|09[|15" text "|09]"

constexpr Frame GROWING[] = {
    {33, BRACKETED("           ")}, {33, BRACKETED("    s a    ")}, {33, BRACKETED("   ss a    ")},
    {33, BRACKETED("  ess a K  ")}, {33, BRACKETED(" ress a K  ")}, {33, BRACKETED("Press a Ke ")},
    {33, BRACKETED("Press a Key")}, {33, BRACKETED("Press a Ke ")}, {33, BRACKETED(" ress a K  ")},
    {33, BRACKETED("  ess a    ")}, {33, BRACKETED("   ss a    ")}, {33, BRACKETED("    s a    ")},
    {33, BRACKETED("    s      ")},
};

constexpr Frame TYPING[] = {
    {33, BRACKETED("           ")}, {33, BRACKETED("P          ")}, {33, BRACKETED("Pr         ")},
    {33, BRACKETED("Pre        ")}, {33, BRACKETED("Pres       ")}, {33, BRACKETED("Press      ")},
    {33, BRACKETED("Press a    ")}, {33, BRACKETED("Press a K  ")}, {33, BRACKETED("Press a Ke ")},
    {33, BRACKETED("Press a Key")}, {33, BRACKETED("Press a Ke ")}, {33, BRACKETED("Press a K  ")},
    {33, BRACKETED("Press a    ")}, {33, BRACKETED("Press      ")}, {33, BRACKETED("Pres       ")},
    {33, BRACKETED("Pre        ")}, {33, BRACKETED("Pr         ")}, {33, BRACKETED("P          ")},
};

#undef BRACKETED

constexpr bool bracketed_texts_fit(std::span<const Frame> frames) {
    for (const Frame& frame : frames)
        if (std::string_view(frame.text).size() != 7 + 11 + 4) return false;
    return true;
}
static_assert(bracketed_texts_fit(GROWING) && bracketed_texts_fit(TYPING));

// The colour wave's frames 2 to 13: each letter enters in blue and brightens as it ages.
constexpr const char* WAVE[] = {
    "|01P          ",
    "|09P|01r         ",
    "|11P|09r|01e        ",
    "|15P|11r|09e|01s       ",
    "|15Pr|11e|09s|01s      ",
    "|15Pre|11s|09s |01a    ",
    "|15Pres|11s |09a |01K  ",
    "|15Press |11a |09K|01e ",
    "|15Press a |11K|09e|01y",
    "|15Press a K|11e|09y",
    "|15Press a Ke|11y",
    "|15Press a Key",
};

// Frame 1 blanks the field; frames 14 to 24 run the wave back from frame 12 to frame 2.
constexpr std::array<Frame, 24> colour_wave() {
    std::array<Frame, 24> frames{};
    frames[0] = {44, ""};
    for (int i = 0; i < 12; ++i) frames[1 + i] = {33, WAVE[i]};
    for (int i = 0; i < 11; ++i) frames[13 + i] = {33, WAVE[10 - i]};
    return frames;
}
constexpr std::array<Frame, 24> COLOUR_WAVE = colour_wave();

constexpr Frame SPINNER[] = {
    {32, "|09/ |15Press A Key |09\\"},
    {32, "|09| |15Press A Key |09|"},
    {32, "|09\\ |15Press A Key |09/"},
    {32, "|09- |15Press A Key |09-"},
};

constexpr Frame RUNNING_LIGHT[] = {
    {28, "|09Ooooo |15Press A Key |09ooooo"}, {28, "|09oOooo |15Press A Key |09ooooo"},
    {28, "|09ooOoo |15Press A Key |09ooooo"}, {28, "|09oooOo |15Press A Key |09ooooo"},
    {28, "|09ooooO |15Press A Key |09ooooo"}, {28, "|09ooooo |15Press A Key |09Ooooo"},
    {28, "|09ooooo |15Press A Key |09oOooo"}, {28, "|09ooooo |15Press A Key |09ooOoo"},
    {28, "|09ooooo |15Press A Key |09oooOo"}, {28, "|09ooooo |15Press A Key |09ooooO"},
};

constexpr Frame ARROW[] = {
    {34, "|15Press A Key"},
    {28, "|09>     |15Press A Key"}, {28, "|09->    |15Press A Key"},
    {28, "|09-->   |15Press A Key"}, {28, "|09--->  |15Press A Key"},
    {28, "|09----> |15Press A Key"}, {28, "|09--->  |15Press A Key"},
    {28, "|09-->   |15Press A Key"}, {28, "|09->    |15Press A Key"},
    {28, "|09>     |15Press A Key"},
};

constexpr Animation ANIMATIONS[PAUSE_ANIMATION_COUNT] = {
    {BRACES, 0, StepOrder::FrameReturnsDelay, 23, 33},
    {GROWING, 0, StepOrder::FrameDelayReturns, 13, 33},
    {TYPING, 0, StepOrder::FrameDelayReturns, 13, 33},
    {COLOUR_WAVE, 0, StepOrder::FrameDelayReturns, 13, 33},
    {SPINNER, 0, StepOrder::FrameReturnsDelay, 23, 33},
    {RUNNING_LIGHT, 0, StepOrder::FrameReturnsDelay, 23, 33},
    {ARROW, 1, StepOrder::FrameReturnsDelay, 23, 66},
};

enum class Step { Frame, Returns, Delay };

constexpr Step FRAME_RETURNS_DELAY[] = {Step::Frame, Step::Returns, Step::Delay};
constexpr Step FRAME_DELAY_RETURNS[] = {Step::Frame, Step::Delay, Step::Returns};

// "|B0", the leading spaces and the text: the longest frame has 3 + 44 characters.
constexpr std::size_t FRAME_BUFFER = 128;

void compose(const Frame& frame, bool marked, char (&out)[FRAME_BUFFER]) {
    std::size_t at = 0;
    if (marked) {
        std::memcpy(out, "|B0", 3);
        at = 3;
    }
    std::memset(out + at, ' ', frame.spaces);
    at += frame.spaces;
    const std::size_t length = std::strlen(frame.text);
    std::memcpy(out + at, frame.text, length + 1);
}

}  // namespace

void play_pause_animation(int number, PauseKeyTest& keys) {
    if (number < 1 || number > PAUSE_ANIMATION_COUNT) return;
    const Animation& animation = ANIMATIONS[number - 1];
    const std::span<const Step> steps = animation.order == StepOrder::FrameReturnsDelay
                                            ? std::span<const Step>(FRAME_RETURNS_DELAY)
                                            : std::span<const Step>(FRAME_DELAY_RETURNS);
    char returns[24];
    std::memset(returns, '\r', animation.returns);
    returns[animation.returns] = '\0';
    char frame[FRAME_BUFFER];
    for (;;) {
        for (std::size_t i = 0; i < animation.frames.size(); ++i) {
            compose(animation.frames[i], i == animation.marked, frame);
            for (const Step step : steps) {
                if (keys.key_waiting()) return;
                switch (step) {
                    case Step::Frame: pipe_print(frame); break;
                    case Step::Returns: door_printf("%s", returns); break;
                    case Step::Delay: delay_ms(animation.delay_ms); break;
                }
            }
        }
    }
}
