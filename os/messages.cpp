/*
 * Messages posted by the program wait in a first-in, first-out queue, which PollMessage empties
 * before it asks the system for input. DeliverMessage then finds the procedure by window number
 * and falls back to the default handling.
 */
#include <deque>
#include <map>

#include "os/system.h"

namespace os {

namespace {
std::deque<Message> gPosted;
std::map<uint32_t, WindowProcedure> gProcedures;
}  // namespace

void RegisterWindowProcedure(uint32_t window, WindowProcedure procedure) {
    gProcedures[window] = procedure;
}

void UnregisterWindowProcedure(uint32_t window) { gProcedures.erase(window); }

bool PollMessage(Message* out) {
    if (!gPosted.empty()) {
        *out = gPosted.front();
        gPosted.pop_front();
        return true;
    }
    return system::PollMessage(out);
}

void DeliverMessage(const Message& msg) {
    auto it = gProcedures.find(msg.window);
    if (it != gProcedures.end()) {
        it->second(msg);
    } else {
        DefaultWindowProcedure(msg);
    }
}

int64_t DefaultWindowProcedure(const Message& msg) {
    // Bit 29 of lParam says Alt was held. Close is queued rather than delivered here, so it comes
    // out of a later PollMessage.
    if (msg.message == msg::SysKeyDown && msg.wParam == key::F4 &&
        (msg.lParam & (int64_t(1) << 29))) {
        PostWindowMessage(Message{msg.window, msg::Close, 0, 0});
    }
    return 0;
}

void PostQuit(int code) { gPosted.push_back(Message{0, msg::Quit, uint64_t(code), 0}); }

void PostWindowMessage(const Message& msg) { gPosted.push_back(msg); }

}  // namespace os
