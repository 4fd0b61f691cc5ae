// The operating-system layer: small stand-ins for the services the saver was written
// against (clocks, local time, processes, message boxes, the message queue). Nothing here
// knows about the saver itself but the run mode: every layer above (the window procedure,
// the dialogs, the shell) writes it and the quit signals set it, so it lives at the bottom.
// Tests replace the clocks, the local time and the message boxes through the setters below.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// ---------------------------------------------------------------------------- run mode
// The process-wide mode switch that every mode loop polls.
// Signal handlers write it, so it is a lock-free atomic.
enum class RunMode : int32_t { Unset = 0, Preview = 2, Saver = 3, Configure = 4, Quit = 5 };
extern std::atomic<RunMode> gRunMode;
// Sets the mode the command line chose, unless a quit signal came first; false then.
bool EnterRunMode(RunMode mode);

// The command line as the system hands it over, program name first, when it keeps one as text
// (Windows); false where a program only gets its arguments (Linux).
bool ProcessCommandLine(std::string* out);

// Sets a variable of this process's environment, for the libraries it starts later.
void SetEnvironmentValue(const std::string& name, const std::string& value);

// Ends the process with `code` after the registered exit handlers have run.
[[noreturn]] void EndProcess(int code);
// SIGINT, SIGTERM and SIGHUP set gRunMode to Quit, so the running mode ends through its
// normal shutdown and puts the desktop back as it was.
void InstallQuitSignals();
// The session's end (log-off, shut-down) on Windows: the system ends the process as soon as
// the window it told returns, so the running mode's shutdown cannot wait for its loop.
// EndSession, called from that window's procedure, runs the shutdown set here (once) and
// ends the process with `code`.
void SetSessionEndShutdown(void (*shutdown)(), int code);
[[noreturn]] void EndSession();

// ---------------------------------------------------------------------------- clocks
// The performance counter counts nanoseconds of CLOCK_MONOTONIC on Linux and is the system's
// own on Windows; the millisecond timer is an unsigned 32-bit count that wraps as GetTickCount
// does.
struct ClockSource {
    bool (*readCounter)(int64_t* out);
    int64_t (*counterFrequency)();
    uint32_t (*tickCount)();
    void (*sleepUntil)(int64_t counter) = nullptr;  // null: a fake clock does not sleep
};
void SetClockSource(const ClockSource* source);  // nullptr restores the system clocks
bool ReadPerformanceCounter(int64_t* out);
int64_t PerformanceFrequency();
uint32_t MillisecondTicks();
// Sleeps until the performance counter reaches `counter` (at once when it already has).
void SleepUntil(int64_t counter);

// ---------------------------------------------------------------------------- local time
// The eight fields of a Windows SYSTEMTIME.
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;      // 1..12
    uint16_t dayOfWeek = 0;  // 0 = Sunday
    uint16_t day = 0;        // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
// The broken-down time of the C library with the milliseconds beside it; a leap second reads
// as :59.
SystemTime ToSystemTime(const std::tm& t, uint16_t milliseconds);
using LocalTimeSource = SystemTime (*)();
void SetLocalTimeSource(LocalTimeSource source);  // nullptr restores the system clock
SystemTime ReadLocalTime();

// ---------------------------------------------------------------------------- processes
// What the single-instance test needs to know of a process.
struct ProcessInfo {
    std::string name;     // executable file name, without directory
    uint32_t uid = 0;     // real user
    bool live = true;     // false for a zombie or a process on its way out
    std::string display;  // DISPLAY it was started with; empty when unset or unreadable
    // The executable file (device and inode), which any name or link of it shares; 0 when
    // it cannot be read (another user's process).
    uint64_t fileDevice = 0, fileInode = 0;
    bool daemonHack = false;  // started with XSCREENSAVER_WINDOW: a screensaver daemon's hack
};
// Every process of the system.
std::vector<ProcessInfo> ListProcesses();
// This process as ListProcesses sees it.
ProcessInfo CurrentProcess();
// This process's user and the X display it was started for.
uint32_t CurrentUserId();
std::string CurrentDisplay();

// ---------------------------------------------------------------------------- message boxes
struct MessageBoxCall {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
};
// A recorder replaces the real dialog (tests install one so nothing is ever shown).
using MessageBoxRecorder = std::function<void(const MessageBoxCall&)>;
void SetMessageBoxRecorder(MessageBoxRecorder recorder);  // empty restores the real dialog
// Shows a modal box with one OK button. Texts are UTF-8.
void ShowMessageBox(std::string_view text, std::string_view caption);
// Converts Windows code page 1251 text to UTF-8.
std::string Cp1251ToUtf8(std::string_view text);

// ---------------------------------------------------------------------------- log
// One text line per call; a log that failed to open drops everything silently.
void OpenLog(const std::string& path);
void LogLine(std::string_view text);
void CloseLog();
// A failure that ends a mode or leaves a part of the saver off, in one line on stderr (as
// "Tindervale: text") and in the log: nothing that stops the saver is silent.
void ReportFailure(std::string_view text);
// Decimal text with up to six significant digits, as the log lines write numbers.
std::string FormatNumber(double value);

// ---------------------------------------------------------------------------- messages
// A queue of window messages. The message and key numbers are those of the Windows message
// queue, so that a backend over the real one passes them through unchanged.
namespace msg {
enum : uint32_t {
    Size = 0x0005,
    Paint = 0x000F,
    Close = 0x0010,
    Quit = 0x0012,
    KeyDown = 0x0100,
    KeyUp = 0x0101,
    SysKeyDown = 0x0104,
    SysKeyUp = 0x0105,
    LeftButtonDown = 0x0201,
};
}  // namespace msg
namespace key {
enum : uint32_t { Space = 0x20, Alt = 0x12, F4 = 0x73, F10 = 0x79 };
}  // namespace key

struct Message {
    uint32_t window = 0;  // WindowNumber of the window; 0 for thread messages such as msg::Quit
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};
using WindowProcedure = int64_t (*)(const Message& msg);

// Initialises the event and video layer once (safe to call again). Returns false when no
// display can be opened.
bool InitVideo();
void ShutdownVideo();
void RegisterWindowProcedure(uint32_t window, WindowProcedure procedure);
void UnregisterWindowProcedure(uint32_t window);
// Removes one message if any is waiting.
bool PollMessage(Message* out);
void DeliverMessage(const Message& msg);
// What the system does with a message a window procedure leaves alone: Alt+F4 becomes
// msg::Close, everything else is ignored.
int64_t DefaultWindowProcedure(const Message& msg);
void PostQuit(int code);
// Posts a message to a window, as the system would for input it translated.
void PostWindowMessage(const Message& msg);

// ---------------------------------------------------------------------------- pointer
struct Point {
    int32_t x = 0;
    int32_t y = 0;
};
Point PointerPosition();
// Moves the pointer to a position of the whole desktop.
void WarpPointer(int32_t x, int32_t y);
bool IsLeftButtonDown();
void ShowPointer(bool show);

// ---------------------------------------------------------------------------- display
struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
};
// Size of the primary display; {0, 0} when there is none.
ScreenSize PrimaryScreenSize();

// A monitor's place on the X screen.
struct Monitor {
    int32_t x = 0, y = 0;
    int32_t width = 0, height = 0;
    bool primary = false;
};
// Empty when the server cannot say (no RandR 1.5).
std::vector<Monitor> ListMonitors();
// The one marked primary, else the one at the origin, else the first; {} for none.
Monitor PrimaryMonitor(const std::vector<Monitor>& monitors);

// ---------------------------------------------------------------------------- temporary files
// A new file named with the prefix, created empty so that no other program can take the name:
// in $TMPDIR (default /tmp) with mode 0600 on Linux, by GetTempFileName in the user's temporary
// folder on Windows (which keeps three letters of the prefix). Returns the path, or empty on
// failure.
std::string CreateTempFile(std::string_view prefix);
// Writes bytes to a file made by CreateTempFile; false on any failure.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
void RemoveFile(const std::string& path);

// ---------------------------------------------------------------------------- libraries
// A shared library loaded from bytes in memory (an embedded resource). Linux loads it from
// an anonymous memory file, so no exit path can leave it behind; Windows from a temporary
// file with the prefix "bas", deleted when the library is closed (or, when something still
// holds it, at the system's next start), and such files that a crashed run left and no
// running process holds are removed by the next load.
void* OpenLibraryFromBytes(const unsigned char* data, size_t size);  // null on failure
void* LibrarySymbol(void* library, const char* name);                // null when absent
void CloseLibrary(void* library);
// Why the last OpenLibraryFromBytes failed, as the system's loader says it; empty when it
// does not say.
std::string LibraryLoadError();

// ---------------------------------------------------------------------------- resources
// Files linked into the executable, found by type name (without regard to case) and id: a
// table the build generates on Linux, the program's resource script on Windows. A BITMAP is
// the whole file on both: Windows keeps it under its own bitmap type, without the file's
// header, and the look-up puts the header back.
struct ResourceEntry {
    const char* type;
    int32_t id;
    const unsigned char* begin;
    const unsigned char* end;
};
// Called by the table that the build generates for each program (Linux).
void RegisterResources(const ResourceEntry* entries, size_t count);
// The entry with that type and id, or null.
const ResourceEntry* FindEmbeddedResource(std::string_view type, int32_t id);
// The bitmap file whose headers, colour table and pixels are `dib`; empty when its header
// cannot be read or its colour table runs past the end.
std::vector<uint8_t> BitmapFileFromDib(std::span<const uint8_t> dib);

// ---------------------------------------------------------------------------- shell
// Whether an address may go to the desktop's handler: http: or https: with something after
// the "//", and no blank or control byte anywhere.
bool IsOpenableAddress(std::string_view address);
// Opens a web address with the desktop's handler (xdg-open, started directly: no shell ever
// sees the address; the shell's "open" verb on Windows). Anything IsOpenableAddress refuses, the empty address included, is
// dropped and gives false; so does a handler that cannot be started.
bool ShellOpen(std::string_view address);
// A recorder replaces the handler (tests install one, so nothing is started).
using ShellOpenRecorder = std::function<void(const std::string& address)>;
void SetShellOpenRecorder(ShellOpenRecorder recorder);  // empty restores the handler

// ---------------------------------------------------------------------------- registry
// On Windows these are the registry's own calls. On Linux, keys of the current user's root
// below "Software\" are text files in REGEDIT4 form under
// ${XDG_CONFIG_HOME:-$HOME/.config}: the key "Software\A\B" is the file A/B/registry.reg.
// Only reg::Dword values are kept. Every write replaces the file atomically, so a crash
// leaves either the old or the new content; a file that is a symbolic link has its target
// replaced. A file that cannot be parsed, or a value of another type, reads as absent, and
// lines the store does not understand survive writes; a damaged file, or one whose value of
// another type a write replaces, is kept aside (the last three). Temporary files whose
// writer is no longer running are removed when a process first opens the key.

// Status codes, value type and access rights keep the registry's own numbers.
namespace reg {
enum : int32_t {
    Ok = 0,
    NotFound = 2,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidParameter = 87,
    MoreData = 234,
};
enum : uint32_t { Dword = 4 };
enum : uint32_t {
    QueryAccess = 0x0001,
    SetAccess = 0x0002,
    ReadAccess = 0x20019,
    WriteAccess = 0x20006,
    AllAccess = 0xF003F,
};
}  // namespace reg

// ${XDG_CONFIG_HOME:-$HOME/.config}, where the keys are kept; empty when there is no home.
std::string ConfigHome();

struct RegistryKey;
using RegistryHandle = RegistryKey*;
extern const RegistryHandle kCurrentUserKey;

// Opens an existing key below `parent` (a root or an open key); reg::NotFound when
// there is none.
int32_t OpenRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                        RegistryHandle* result);
// Opens the key, creating it and its folders (mode 0700) when missing.
int32_t CreateRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                          RegistryHandle* result);
// Reads a reg::Dword value. With data null only *size is set; a buffer below 4 bytes gives
// reg::MoreData. A missing, damaged or differently typed value is reg::NotFound.
int32_t QueryRegistryValue(RegistryHandle key, std::string_view name, uint32_t* type, uint8_t* data,
                           uint32_t* size);
// Stores a reg::Dword value (size 4); other types are reg::InvalidParameter.
int32_t SetRegistryValue(RegistryHandle key, std::string_view name, uint32_t type,
                         const uint8_t* data, uint32_t size);
// Stores several reg::Dword values in one replacement of the key's file, so a reader or a
// crash sees all of them or none.
struct RegistryDword {
    std::string_view name;
    uint32_t value = 0;
};
int32_t SetRegistryDwords(RegistryHandle key, std::span<const RegistryDword> values);
int32_t CloseRegistryKey(RegistryHandle key);

}  // namespace os
