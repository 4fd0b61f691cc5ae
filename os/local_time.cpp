#include "os/os.h"

#include <sys/time.h>

#include <ctime>

namespace os {

namespace {

// Read through the C library so that tools such as faketime change what the saver sees.
SystemTime SystemLocalTime() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    tm t{};
    localtime_r(&seconds, &t);
    return ToSystemTime(t, uint16_t(tv.tv_usec / 1000));
}

LocalTimeSource gLocalTime = SystemLocalTime;

}  // namespace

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

void SetLocalTimeSource(LocalTimeSource source) { gLocalTime = source ? source : SystemLocalTime; }
SystemTime ReadLocalTime() { return gLocalTime(); }

}  // namespace os
