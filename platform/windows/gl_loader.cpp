// The GL entry points beyond 1.1, found with wglGetProcAddress once a context is current.
// GLEW's header names them; this fills the few the saver calls, so the code above reads
// the same on both systems. opengl32 exports only 1.1, so a name absent there may still
// come as its ARB form.
#include <windows.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>

// stands in for the GLEW of the Linux build
GLboolean glewExperimental = GL_FALSE;
// GLEW's header turns names such as GLEW_VERSION_2_0 into reads of these variables, so they answer
// false until glewInit has run.
GLboolean __GLEW_VERSION_2_0 = GL_FALSE;
GLboolean __GLEW_VERSION_3_0 = GL_FALSE;
GLboolean __GLEW_ARB_vertex_buffer_object = GL_FALSE;
GLboolean __GLEW_ARB_occlusion_query = GL_FALSE;
GLboolean __GLEW_ARB_texture_non_power_of_two = GL_FALSE;
GLboolean __GLEW_ATI_texture_env_combine3 = GL_FALSE;
GLboolean __GLEW_ARB_framebuffer_object = GL_FALSE;

// GLEW's header maps the gl names to these pointers. A call made through one before glewInit, or
// where the driver lacks the function, goes to null; code that can do without a function tests its
// name first.
PFNGLACTIVETEXTUREARBPROC __glewActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC __glewClientActiveTextureARB = nullptr;
PFNGLBINDBUFFERARBPROC __glewBindBufferARB = nullptr;
PFNGLBUFFERDATAARBPROC __glewBufferDataARB = nullptr;
PFNGLDELETEBUFFERSARBPROC __glewDeleteBuffersARB = nullptr;
PFNGLGENBUFFERSARBPROC __glewGenBuffersARB = nullptr;
PFNGLBEGINQUERYARBPROC __glewBeginQueryARB = nullptr;
PFNGLENDQUERYARBPROC __glewEndQueryARB = nullptr;
PFNGLDELETEQUERIESARBPROC __glewDeleteQueriesARB = nullptr;
PFNGLGENQUERIESARBPROC __glewGenQueriesARB = nullptr;
PFNGLGETQUERYIVARBPROC __glewGetQueryivARB = nullptr;
PFNGLGETQUERYOBJECTUIVARBPROC __glewGetQueryObjectuivARB = nullptr;
PFNGLBINDBUFFERPROC __glewBindBuffer = nullptr;
PFNGLBUFFERDATAPROC __glewBufferData = nullptr;
PFNGLDELETEBUFFERSPROC __glewDeleteBuffers = nullptr;
PFNGLGENBUFFERSPROC __glewGenBuffers = nullptr;
PFNGLBEGINQUERYPROC __glewBeginQuery = nullptr;
PFNGLENDQUERYPROC __glewEndQuery = nullptr;
PFNGLDELETEQUERIESPROC __glewDeleteQueries = nullptr;
PFNGLGENQUERIESPROC __glewGenQueries = nullptr;
PFNGLGETQUERYOBJECTUIVPROC __glewGetQueryObjectuiv = nullptr;
PFNGLGENFRAMEBUFFERSPROC __glewGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC __glewBindFramebuffer = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC __glewFramebufferTexture2D = nullptr;
PFNGLGENRENDERBUFFERSPROC __glewGenRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC __glewBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC __glewRenderbufferStorage = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC __glewFramebufferRenderbuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC __glewCheckFramebufferStatus = nullptr;

namespace {

// Some drivers answer small numbers or -1 for a name they do not know.
PROC Find(const std::string& name) {
    PROC found = wglGetProcAddress(name.c_str());
    // Signed, so that a pointer with all bits set compares as -1 and falls within the rejected
    // range, as null does.
    const auto value = reinterpret_cast<intptr_t>(found);
    return (value >= -1 && value <= 3) ? nullptr : found;
}

// The name asked for, else its other form: the core name without "ARB", or the ARB name
// (drivers may offer only one of the two).
template <class Function>
bool Load(Function& out, const char* name) {
    // "glBindBufferARB" is retried as "glBindBuffer", and "glGenFramebuffers" as
    // "glGenFramebuffersARB".
    std::string other(name);
    if (other.ends_with("ARB")) {
        other.resize(other.size() - 3);
    } else {
        other += "ARB";
    }
    PROC found = Find(name);
    if (!found) found = Find(other);
    // Written even when both lookups failed, so a repeated glewInit leaves no pointer from an
    // earlier context behind.
    out = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
    return out != nullptr;
}

// Matches whole names in the space-separated list; a null list gives false. Looking for the 22
// characters of "GL_ARB_occlusion_query" in "GL_ARB_occlusion_query2 GL_ARB_occlusion_query", the
// first hit is followed by '2' and is passed over, and the second, between a space and the
// terminator, counts.
bool HasExtension(const char* extensions, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* p = extensions; p && (p = std::strstr(p, name)) != nullptr; p += length) {
        // The test for the list's start comes first, so p[-1] is never read before the string.
        const bool starts = p == extensions || p[-1] == ' ';
        const bool ends = p[length] == ' ' || p[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// Reads the two leading numbers and ignores what follows: "2.1.0" passes for 2.0 and fails for
// 3.0, while a higher major passes whatever its minor. A string that does not begin with two such
// numbers counts as too old.
bool VersionAtLeast(const char* version, int major, int minor) {
    int haveMajor = 0, haveMinor = 0;
    if (!version || std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) != 2) return false;
    return haveMajor > major || (haveMajor == major && haveMinor >= minor);
}

}  // namespace

// Needs a current context, since both the strings and wglGetProcAddress depend on it. The version
// flags are set first because later flags build on them. Missing functions do not make it fail:
// they show only in the flags and in null pointers.
GLenum GLEWAPIENTRY glewInit() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version) return 1;  // no current context: GLEW's own "no GL version" answer
    // This is null in a core profile; HasExtension then finds nothing, and only the flags that
    // also accept a version can be true.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    __GLEW_VERSION_2_0 = VersionAtLeast(version, 2, 0);
    __GLEW_VERSION_3_0 = VersionAtLeast(version, 3, 0);
    __GLEW_ARB_texture_non_power_of_two =
        __GLEW_VERSION_2_0 || HasExtension(extensions, "GL_ARB_texture_non_power_of_two");
    __GLEW_ATI_texture_env_combine3 = HasExtension(extensions, "GL_ATI_texture_env_combine3");

    // The single & makes every Load run; && would stop at the first failure and leave the later
    // pointers unfilled.
    const bool multitexture = Load(__glewActiveTextureARB, "glActiveTextureARB") &
                              Load(__glewClientActiveTextureARB, "glClientActiveTextureARB");
    (void)multitexture;  // GL 1.3 and later have it; the callers test the unit count
    const bool buffers = Load(__glewBindBufferARB, "glBindBufferARB") &
                         Load(__glewBufferDataARB, "glBufferDataARB") &
                         Load(__glewDeleteBuffersARB, "glDeleteBuffersARB") &
                         Load(__glewGenBuffersARB, "glGenBuffersARB");
    // Both conditions count: Load may have filled the pointers from the core names on a driver
    // that does not list the extension.
    __GLEW_ARB_vertex_buffer_object = buffers && HasExtension(extensions, "GL_ARB_vertex_buffer_object");
    // The results are dropped, so no flag covers these; the pointers themselves show whether the
    // functions were found.
    Load(__glewBindBuffer, "glBindBuffer");  // the core names, which some callers use
    Load(__glewBufferData, "glBufferData");
    Load(__glewDeleteBuffers, "glDeleteBuffers");
    Load(__glewGenBuffers, "glGenBuffers");
    const bool queries = Load(__glewBeginQueryARB, "glBeginQueryARB") &
                         Load(__glewEndQueryARB, "glEndQueryARB") &
                         Load(__glewDeleteQueriesARB, "glDeleteQueriesARB") &
                         Load(__glewGenQueriesARB, "glGenQueriesARB") &
                         Load(__glewGetQueryivARB, "glGetQueryivARB") &
                         Load(__glewGetQueryObjectuivARB, "glGetQueryObjectuivARB");
    __GLEW_ARB_occlusion_query = queries && HasExtension(extensions, "GL_ARB_occlusion_query");
    Load(__glewBeginQuery, "glBeginQuery");
    Load(__glewEndQuery, "glEndQuery");
    Load(__glewDeleteQueries, "glDeleteQueries");
    Load(__glewGenQueries, "glGenQueries");
    Load(__glewGetQueryObjectuiv, "glGetQueryObjectuiv");
    const bool framebuffers = Load(__glewGenFramebuffers, "glGenFramebuffers") &
                              Load(__glewBindFramebuffer, "glBindFramebuffer") &
                              Load(__glewFramebufferTexture2D, "glFramebufferTexture2D") &
                              Load(__glewGenRenderbuffers, "glGenRenderbuffers") &
                              Load(__glewBindRenderbuffer, "glBindRenderbuffer") &
                              Load(__glewRenderbufferStorage, "glRenderbufferStorage") &
                              Load(__glewFramebufferRenderbuffer, "glFramebufferRenderbuffer") &
                              Load(__glewCheckFramebufferStatus, "glCheckFramebufferStatus");
    // Framebuffer objects are core from 3.0, so there the version stands in for the extension's
    // name, but all eight functions must have been found either way.
    __GLEW_ARB_framebuffer_object =
        framebuffers && (__GLEW_VERSION_3_0 || HasExtension(extensions, "GL_ARB_framebuffer_object"));
    return GLEW_OK;
}
