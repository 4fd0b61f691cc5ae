#include <windows.h>

#include "os/system.h"

namespace os::system {

SystemTime LocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    SystemTime st;
    st.year = t.wYear;
    st.month = t.wMonth;
    st.dayOfWeek = t.wDayOfWeek;
    st.day = t.wDay;
    st.hour = t.wHour;
    st.minute = t.wMinute;
    st.second = t.wSecond;
    st.milliseconds = t.wMilliseconds;
    return st;
}

}  // namespace os::system
