#include <sys/time.h>

#include <ctime>

#include "os/system.h"

namespace os::system {

// Read through the C library so that tools such as faketime change what the saver sees.
SystemTime LocalTime() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    tm t{};
    localtime_r(&seconds, &t);
    return ToSystemTime(t, uint16_t(tv.tv_usec / 1000));
}

}  // namespace os::system
