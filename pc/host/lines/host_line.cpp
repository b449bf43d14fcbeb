/*
 * Carries bytes between the port and the caller, translating both ways. Output passes column
 * tracking, then UTF-8, then telnet framing into tx_; arrived() undoes telnet first, takes the
 * terminal's answers out, decodes UTF-8 and queues the rest in rx_. ask_terminal() puts a question
 * on the wire and serves the line in place until the answers are in or time is up, so input keeps
 * arriving inside it; probe_until_us_ is 0 during that time.
 */
#include "pc/host/lines/host_line.h"

#include <algorithm>
#include <cstdlib>

#include "pc/host/clock/machine_clock.h"

namespace pc::host {

namespace {
constexpr uint8_t ESC = 0x1B;
}  // namespace

int HostLine::take() {
    if (rx_.empty()) return -1;
    int c = rx_.front();
    rx_.pop_front();
    notify_port();
    return c;
}

void HostLine::transmit_slow(uint8_t byte) {
    // Sending changes nothing the port sees but CTS, and that only when the bytes waiting
    // for the wire reach the limit.
    const bool had_room = tx_.size() < TX_LIMIT;
    // ESC is below 20h, so put_plain() refuses it and it reaches this point even on a plain line.
    // The flag falls before asking, so the question is put once, ahead of the ESC itself.
    if (ask_screen_ && byte == ESC && carrier_) {
        ask_screen_ = false;
        ask_terminal(TerminalProbe::Asks::Screen);
    }
    // Tested again because carrier may have dropped while the terminal was asked.
    if (carrier_) {
        drawn_.clear();
        columns_.put(byte, drawn_);
        const auto* bytes = reinterpret_cast<const uint8_t*>(drawn_.data());
        const std::size_t size = drawn_.size();
        if (!telnet_ && !utf8_) {
            tx_ += drawn_;
        } else if (!telnet_) {
            Utf8Codec::to_caller(bytes, size, tx_);
        } else if (!utf8_) {
            telnet_->to_caller(bytes, size, tx_);
        } else {
            encoded_.clear();
            Utf8Codec::to_caller(bytes, size, encoded_);
            telnet_->to_caller(reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size(), tx_);
        }
    }
    // With 16383 bytes waiting, transmit() declines the next one, since 16384 is not below the
    // limit; it is stored here and the port hears that CTS fell. Further bytes bring no more
    // notices.
    if (had_room && tx_.size() >= TX_LIMIT) notify_port();
}

void HostLine::set_translation(bool telnet, bool utf8) {
    telnet_ = telnet ? std::make_unique<TelnetFilter>() : nullptr;
    utf8_ = utf8 ? std::make_unique<Utf8Codec>() : nullptr;
    if (telnet_ && carrier_) telnet_->open(tx_);
    notify_port();
}

void HostLine::arrived(const uint8_t* bytes, std::size_t size) {
    if (size == 0) return;
    // A zero deadline means ask_terminal() is still using probe_, so it must not be freed here,
    // nor below once it is answered.
    if (probe_ && probe_until_us_ != 0 && host_monotonic_us() >= probe_until_us_) probe_.reset();
    if (!telnet_ && !utf8_ && !probe_) {
        rx_.insert(rx_.end(), bytes, bytes + size);
        notify_port();
        return;
    }
    decoded_.clear();
    if (telnet_) {
        telnet_->from_caller(bytes, size, decoded_, tx_);
        bytes = reinterpret_cast<const uint8_t*>(decoded_.data());
        size = decoded_.size();
        if (telnet_->window_width() != window_width_) {
            window_width_ = telnet_->window_width();
            update_wrapping();
        }
    }
    // Keys held back by the probe come out in a later call, so rx_ may gain nothing from this one.
    if (probe_) {
        keys_.clear();
        probe_->from_caller(bytes, size, keys_);
        bytes = reinterpret_cast<const uint8_t*>(keys_.data());
        size = keys_.size();
        if (probe_until_us_ != 0 && probe_->answered()) probe_.reset();
    }
    if (utf8_) {
        encoded_.clear();
        utf8_->from_caller(bytes, size, encoded_);
        bytes = reinterpret_cast<const uint8_t*>(encoded_.data());
        size = encoded_.size();
    }
    rx_.insert(rx_.end(), bytes, bytes + size);
    notify_port();
}

template <class Done>
void HostLine::serve_until(Done done, uint64_t deadline_us) {
    std::vector<os::Waitable> waits;
    // done() is tested before the deadline, so an answer read by the last service() still counts.
    // Callers are not told which condition ended the wait.
    while (carrier_ && !done()) {
        const uint64_t now = host_monotonic_us();
        if (now >= deadline_us) return;
        send_pending();
        waits.clear();
        add_waits(waits);
        // Whole milliseconds, as the wait always took them here.
        os::wait_for(waits, (deadline_us - now + 999) / 1000 * 1000);
        service();
    }
}

bool needs_wrapping(int width, WrapRule wrap) {
    if (width > ColumnTracker::COLUMNS) return true;
    if (width > 0 && width < ColumnTracker::COLUMNS) return false;
    // Reached for a width of 80 and for 0, so a wrap rule counts even when the width is unknown.
    return wrap == WrapRule::Deferred || wrap == WrapRule::None;
}

int HostLine::screen_width() const {
    // The sysop's width outranks the telnet window, which outranks the terminal's answer; a window
    // of 0 falls through to the answer.
    if (forced_width_ > 0) return forced_width_;
    return window_width_ > 0 ? window_width_ : found_width_;
}

void HostLine::set_screen(WrapRule wrap, int width, bool ask) {
    forced_wrap_ = wrap;
    forced_width_ = width;
    ask_screen_ = ask;
    update_wrapping();
}

void HostLine::detect_code_page() {
    // This question covers the screen as well, so the first escape sequence need not ask again.
    ask_screen_ = false;
    ask_terminal(TerminalProbe::Asks::CodePageAndScreen);
}

void HostLine::ask_terminal(TerminalProbe::Asks asks) {
    if (!carrier_) return;
    // The port hears of nothing until the answers are in: this may run inside the port's own
    // write of a byte.
    LineListener* listener = listener_;
    listener_ = nullptr;
    const uint64_t start = host_monotonic_us();
    probe_ = std::make_unique<TerminalProbe>(asks);
    probe_until_us_ = 0;
    const bool screen_only = asks == TerminalProbe::Asks::Screen;
    if (telnet_) {
        // Capped by the answer wait because a screen question counts its time from start:
        // negotiation may use up that wait but not prolong it.
        const uint64_t negotiated_by = start + std::min(TerminalProbe::NEGOTIATION_WAIT_US, probe_->answer_wait_us());
        serve_until([this] { return telnet_->offers_answered(); }, negotiated_by);
    }
    // Straight onto the wire (through telnet framing): these bytes are no text of the door's.
    const std::string_view question = probe_->question();
    if (telnet_) telnet_->to_caller(reinterpret_cast<const uint8_t*>(question.data()), question.size(), tx_);
    else tx_.append(question);
    const uint64_t asked = host_monotonic_us();
    // The screen alone is asked while the door waits to draw: the whole wait counts.
    const uint64_t answered_by = (screen_only ? start : asked) + probe_->answer_wait_us();
    serve_until([this] { return probe_->answered(); }, answered_by);
    // If negotiation took the whole wait, the loop above returned before sending anything; this
    // still gets the question out.
    send_pending();

    keys_.clear();
    // The held bytes arrived last, so they belong at the end of rx_, and they must be there before
    // translate_held_input() converts it.
    probe_->decide(keys_);
    rx_.insert(rx_.end(), keys_.begin(), keys_.end());
    const std::string back = probe_->cursor_back();
    if (telnet_) telnet_->to_caller(reinterpret_cast<const uint8_t*>(back.data()), back.size(), tx_);
    else tx_ += back;
    if (!screen_only && probe_->utf8()) {
        utf8_ = std::make_unique<Utf8Codec>();
        translate_held_input();
    }
    found_width_ = probe_->width();
    found_wrap_ = probe_->wrap();
    update_wrapping();
    // An unanswered probe stays so that arrived() can take out late answers; setting the deadline
    // also lets arrived() free it.
    if (probe_->answered()) probe_.reset();
    else probe_until_us_ = asked + TerminalProbe::LATE_ANSWER_US;
    // The listener missed every change since the start, so one notice after its return stands for
    // them all.
    listener_ = listener;
    notify_port();
}

void HostLine::translate_held_input() {
    // What the caller typed while the terminal was asked came in before the line knew it
    // speaks UTF-8; nothing has taken it yet.
    keys_.assign(rx_.begin(), rx_.end());
    rx_.clear();
    encoded_.clear();
    utf8_->from_caller(reinterpret_cast<const uint8_t*>(keys_.data()), keys_.size(), encoded_);
    rx_.insert(rx_.end(), encoded_.begin(), encoded_.end());
}

void HostLine::set_dtr(bool on) {
    bool was = dtr_;
    dtr_ = on;
    notify_port();
    on_modem_outputs();
    // Comes last and on a falling edge alone: a line may lose its carrier here, and the port has
    // already seen the new DTR.
    if (was && !on) on_dtr_dropped();
}

}  // namespace pc::host
