#include <SDL.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "os/linux/message_box.h"
#include "os/system.h"

namespace os {

namespace {
// The toolkit shows a box from a child process of its own and waits for it. A saver killed
// meanwhile must take the box with it: the child asks to be killed when its parent goes,
// and goes at once if the parent has gone already. A quit signal ends the box too, so the
// toolkit's wait returns and the saver can quit: the child leaves its pid in a page both
// processes share, where the signal handler finds it.
volatile sig_atomic_t gShowingBox = 0;
pid_t gBoxParent = 0;
volatile pid_t* gBoxChild = nullptr;

void TieBoxToParent() {
    if (!gShowingBox) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gBoxParent) _exit(0);
    if (gBoxChild) *gBoxChild = getpid();
}

void InstallForkHook() {
    static const bool installed = pthread_atfork(nullptr, nullptr, TieBoxToParent) == 0;
    (void)installed;
}
}  // namespace

bool system::ShowMessageBox(const std::string& text, const std::string& caption) {
    InstallForkHook();
    if (!gBoxChild) {
        void* page = mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page != MAP_FAILED) gBoxChild = static_cast<pid_t*>(page);
    }
    if (gBoxChild) *gBoxChild = 0;
    gBoxParent = getpid();
    gShowingBox = 1;
    const int shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
    gShowingBox = 0;
    return shown == 0;
}

void system::EndShownMessageBox() {
    // SIGKILL: the child has the saver's own quit handlers, which would only take note.
    if (gShowingBox && gBoxChild && *gBoxChild > 0) kill(*gBoxChild, SIGKILL);
}

std::string Cp1251ToUtf8(std::string_view text) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1)) return std::string(text);
    std::string in(text), out(text.size() * 3 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        // Byte 0x98 has no character in this code page: show it as '?' and go on.
        ++src;
        --srcLeft;
        if (dstLeft > 0) *dst++ = '?', --dstLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace os
