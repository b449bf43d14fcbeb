// An interrupt request wire from a chip's output to the board. The chip sets the level from
// its own state whenever that may have changed it; the board hears only real changes.
#pragma once

namespace pc::host {

class IrqLine {
public:
    using Handler = void (*)(void* board, int source, bool level);

    void connect(Handler handler, void* board, int source) {
        handler_ = handler;
        board_ = board;
        source_ = source;
        if (handler_) handler_(board_, source_, level_);
    }
    void set(bool level) {
        if (level == level_) return;
        level_ = level;
        if (handler_) handler_(board_, source_, level_);
    }
    bool level() const { return level_; }

private:
    Handler handler_ = nullptr;
    void* board_ = nullptr;
    int source_ = 0;
    bool level_ = false;
};

}  // namespace pc::host
