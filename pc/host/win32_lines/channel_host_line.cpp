// The host lines of Windows: a caller's socket (a connection made or taken, or the board's
// DOOR32.SYS socket) on a channel of the Windows back end, which line setup makes through
// lines/os_lines.h. Never blocks: the host's sleep waits on the channel.
#include <algorithm>
#include <memory>

#include "pc/host/clock/machine_clock.h"
#include "pc/host/lines/os_lines.h"
#include "pc/host/win32/line_channel.h"

namespace pc::host {

namespace {

class ChannelHostLine : public HostLine {
public:
    explicit ChannelHostLine(std::unique_ptr<win32::LineChannel> channel)
        : channel_(std::move(channel)) {
        if (!channel_) {
            gone_ = true;
            carrier_ = false;
        }
    }
    ~ChannelHostLine() override { ChannelHostLine::close(); }

    bool service() override {
        if (gone_ || !carrier_) return false;
        // A COM port's carrier, a socket's connection: gone ends the visit.
        if (!channel_->carrier()) {
            disconnect();
            return true;
        }
        bool changed = false;
        // However fast the caller sends, the program gets its turn after a receive buffer's
        // worth.
        std::size_t budget = RX_LIMIT;
        while (budget > 0 && reading_caller()) {
            uint8_t bytes[4096];
            const std::size_t want = std::min({sizeof bytes, RX_LIMIT - rx_.size(), budget});
            const long n = channel_->read(bytes, want);
            if (n < 0) {
                disconnect();
                return true;
            }
            if (n == 0) break;
            budget -= static_cast<std::size_t>(n);
            arrived(bytes, static_cast<std::size_t>(n));
            changed = true;
        }
        if (carrier_) write_some();
        return changed;
    }
    void send_pending() override {
        if (!gone_ && carrier_) write_some();
    }
    void add_waits(std::vector<os::Waitable>& waits) const override {
        if (!gone_ && carrier_) channel_->add_waits(waits);
    }
    void host_hang_up() override { disconnect(); }
    void drain(int timeout_ms) override {
        const uint64_t end = host_monotonic_us() + static_cast<uint64_t>(timeout_ms) * 1000;
        std::vector<os::Waitable> waits;
        while (carrier_ && !tx_.empty() && !gone_) {
            const uint64_t now = host_monotonic_us();
            if (now >= end) break;
            waits.clear();
            channel_->add_waits(waits);
            os::wait_for(waits, end - now);
            service();
        }
    }
    void close() override {
        channel_.reset();
        gone_ = true;
    }

protected:
    void on_dtr_dropped() override {
        // The modem hangs up: the caller's connection is ended.
        if (gone_ || !carrier_) return;
        channel_->hang_up();
        disconnect();
    }

private:
    void write_some() {
        while (carrier_ && !tx_.empty()) {
            const std::size_t chunk = std::min<std::size_t>(tx_.size(), 4096);
            const long n = channel_->write(reinterpret_cast<const uint8_t*>(tx_.data()), chunk);
            if (n < 0) {
                disconnect();
                return;
            }
            if (n == 0) return;  // the channel wakes the sleep when there is room
            tx_.erase(0, static_cast<std::size_t>(n));
            notify_port();
        }
    }
    void disconnect() {
        gone_ = true;
        lose_carrier();
    }

    std::unique_ptr<win32::LineChannel> channel_;
    bool gone_ = false;
};

}  // namespace

// A console door's standard streams are no caller's line on Windows: boards hand a socket.
std::unique_ptr<HostLine> standard_streams_line() { return nullptr; }

std::unique_ptr<HostLine> socket_line(int handle) {
    if (handle < 0) return std::make_unique<ChannelHostLine>(nullptr);
    return std::make_unique<ChannelHostLine>(win32::socket_channel(handle, true));
}

std::unique_ptr<HostLine> serial_line(int handle) {
    return std::make_unique<ChannelHostLine>(win32::com_channel(handle));
}

}  // namespace pc::host
