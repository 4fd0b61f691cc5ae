#include "os/system.h"

namespace os {

namespace {
LocalTimeSource gLocalTime = nullptr;  // null: the system's
}

SystemTime ToSystemTime(const std::tm& t, uint16_t milliseconds) {
    SystemTime st;
    st.year = uint16_t(t.tm_year + 1900);
    st.month = uint16_t(t.tm_mon + 1);
    st.dayOfWeek = uint16_t(t.tm_wday);
    st.day = uint16_t(t.tm_mday);
    st.hour = uint16_t(t.tm_hour);
    st.minute = uint16_t(t.tm_min);
    st.second = uint16_t(t.tm_sec > 59 ? 59 : t.tm_sec);
    st.milliseconds = milliseconds;
    return st;
}

void SetLocalTimeSource(LocalTimeSource source) { gLocalTime = source; }
SystemTime ReadLocalTime() { return gLocalTime ? gLocalTime() : system::LocalTime(); }

}  // namespace os
