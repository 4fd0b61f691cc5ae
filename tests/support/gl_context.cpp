/*
 * Makes one hidden window with a compatibility context, current on the calling thread, and starts
 * GLEW on it.
 */
#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <SDL.h>

#include "os/os.h"

namespace testsupport {

bool EnsureGlContext(int width, int height) {
    static SDL_Window* window = nullptr;
    static bool ready = false;
    // Once the window exists the first result stands, whatever size a later call asks for; a
    // failure before that is tried again.
    if (window) return ready;
    if (!os::InitVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) return false;
    glewExperimental = GL_TRUE;
    ready = glewInit() == GLEW_OK;
    return ready;
}

}  // namespace testsupport
