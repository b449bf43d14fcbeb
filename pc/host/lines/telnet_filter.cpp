#include "pc/host/lines/telnet_filter.h"

#include <algorithm>
#include <cstring>
#include <libtelnet.h>

namespace pc::host {

namespace {

// What the door's side does for each option; libtelnet refuses all the others.
const telnet_telopt_t OPTIONS[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

TelnetFilter::TelnetFilter() { telnet_ = telnet_init(OPTIONS, &TelnetFilter::on_event, 0, this); }

TelnetFilter::~TelnetFilter() {
    if (telnet_) telnet_free(telnet_);
}

void TelnetFilter::restart() {
    telnet_free(telnet_);
    telnet_ = telnet_init(OPTIONS, &TelnetFilter::on_event, 0, this);
    compress_started_ = false;
    in_long_subnegotiation_ = false;
}

void TelnetFilter::on_event(telnet_t*, telnet_event_t* event, void* self) {
    auto* filter = static_cast<TelnetFilter*>(self);
    switch (event->type) {
    case TELNET_EV_DATA: {
        if (filter->in_long_subnegotiation_) break;
        // CR NUL and CR LF go on as they came: the door takes either as one Enter on every kind
        // of line, and folding them here too would take a lone LF after them for the same Enter.
        if (filter->door_) filter->door_->append(event->data.buffer, event->data.size);
        break;
    }
    case TELNET_EV_SEND:
        if (filter->door_ && filter->repeats_waiting_answer(event->data.buffer, event->data.size))
            break;
        filter->put_on_wire(event->data.buffer, event->data.size);
        break;
    case TELNET_EV_COMPRESS:
        if (event->compress.state) filter->compress_started_ = true;
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        // A subnegotiation longer than libtelnet's buffer: it hands the rest on as data. The
        // rest is still the subnegotiation, up to its IAC SE. (libtelnet 0.21 leaves errcode
        // unset, so it may not even be read; the function reporting it names the case.)
        if (event->error.func && std::strcmp(event->error.func, "_buffer_byte") == 0)
            filter->in_long_subnegotiation_ = true;
        break;
    case TELNET_EV_SUBNEGOTIATION:
        // NAWS: width and height, two bytes each, high byte first. A width of 0 is no width.
        if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4) {
            const auto* size = reinterpret_cast<const uint8_t*>(event->sub.buffer);
            const int width = size[0] << 8 | size[1];
            if (width > 0) filter->window_width_ = width;
        }
        break;
    case TELNET_EV_IAC:
        if (event->iac.cmd == TELNET_SE) filter->in_long_subnegotiation_ = false;
        break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
        if (event->neg.telopt == TELNET_TELOPT_ECHO) filter->echo_answered_ = true;
        if (event->neg.telopt == TELNET_TELOPT_SGA) filter->sga_answered_ = true;
        break;
    default:
        // Commands (IAC NOP, AYT, ...), negotiation results, subnegotiations, warnings and
        // errors: nothing for the door.
        break;
    }
}

void TelnetFilter::put_on_wire(const char* bytes, std::size_t size) {
    if (!wire_) return;
    wire_->append(bytes, size);
    wire_total_ += size;
}

bool TelnetFilter::repeats_waiting_answer(const char* bytes, std::size_t size) {
    // libtelnet sends each answer whole: IAC, the verb, the option.
    if (size != 3 || static_cast<uint8_t>(bytes[0]) != TELNET_IAC) return false;
    const auto verb = static_cast<uint8_t>(bytes[1]);
    const auto option = static_cast<uint8_t>(bytes[2]);
    Answer* last = nullptr;
    if (verb == TELNET_WILL || verb == TELNET_WONT)
        last = &ours_[option];
    else if (verb == TELNET_DO || verb == TELNET_DONT)
        last = &theirs_[option];
    else
        return false;
    // Only the same answer as the last one about this option: a different one in between
    // (WONT after WILL) changes what the caller is told, and a repeat must then go out.
    if (last->verb == verb && last->end > wire_left_) return true;
    *last = {verb, wire_total_ + size};
    return false;
}

void TelnetFilter::feed(const char* bytes, std::size_t size) {
    // libtelnet starts inflating on a compression subnegotiation whether or not the option
    // was agreed, and nobody agreed here. Such a subnegotiation ends at IAC SE, but also at IAC
    // and any other byte (a protocol error libtelnet forgives), so the parser gets one byte at
    // a time and one that started inflating is replaced before the next byte.
    for (std::size_t i = 0; i < size; ++i) {
        telnet_recv(telnet_, bytes + i, 1);
        if (compress_started_) restart();
    }
}

void TelnetFilter::open(std::string& to_caller) {
    wire_ = &to_caller;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    wire_ = nullptr;
}

void TelnetFilter::from_caller(const uint8_t* bytes, std::size_t size, std::string& to_door,
                               std::string& to_caller) {
    door_ = &to_door;
    wire_ = &to_caller;
    wire_left_ = wire_total_ - std::min<uint64_t>(wire_total_, to_caller.size());
    feed(reinterpret_cast<const char*>(bytes), size);
    door_ = nullptr;
    wire_ = nullptr;
}

void TelnetFilter::to_caller(const uint8_t* bytes, std::size_t size, std::string& to_caller) {
    wire_ = &to_caller;
    telnet_send(telnet_, reinterpret_cast<const char*>(bytes), size);
    wire_ = nullptr;
}

}  // namespace pc::host
