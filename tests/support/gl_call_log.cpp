/*
 * Records GL calls by putting a forwarding function in each hooked loader slot. A hook passes its
 * arguments to record, which sorts them by type into a GlCall and appends it to the shared list,
 * and then calls the real function. Hooks stay in place after a recording stops; the recording
 * flag alone decides whether a call is noted.
 */
#include "support/gl_call_log.h"

#include <cstring>
#include <type_traits>

#include <glad/gl.h>

namespace {

bool recording = false;
std::vector<GlCall> calls;

// Catches what the overloads below do not match exactly. A GLuint* that receives names, as in
// glGenTextures, lands here and is skipped, because only const GLuint* has an overload.
template <typename T>
void noteArgument(GlCall& call, int& next, T value)
{
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        // Later integers are dropped: of glTexImage2D's nine arguments, target to border are kept.
        if (next < 6) {
            call.args[next++] = static_cast<long long>(value);
        }
    }
    // Floats and other pointers are not looked at.
}

void noteArgument(GlCall& call, int& next, const void* pointer)
{
    // An offset into a bound buffer, as glDrawElements takes it.
    if (next < 6) {
        call.args[next++] = reinterpret_cast<long long>(pointer);
    }
}

void noteArgument(GlCall& call, int&, const GLchar* text)
{
    if (text != nullptr) {
        call.text = text;
    }
}

void noteArgument(GlCall& call, int&, const GLfloat* values)
{
    if (call.name == "glUniformMatrix4fv") {
        std::memcpy(call.matrix, values, sizeof call.matrix);
    }
}

void noteArgument(GlCall& call, int&, const GLuint* names)
{
    // True for names that start with glDelete. Only the first deleted name is kept; the count is
    // in args[0].
    if (call.name.rfind("glDelete", 0) == 0) {
        call.deleted = *names;
    }
}

template <typename... Args>
void record(const char* name, Args... args)
{
    if (!recording) {
        return;
    }
    GlCall call{name, {0, 0, 0, 0, 0, 0}, 0, "", {}, 0};
    int next = 0;
    (noteArgument(call, next, args), ...);
    call.argCount = next;
    calls.push_back(call);
}

// The loader's pointer for one function, swapped for a recording one.
template <auto* Slot, typename Function = std::remove_pointer_t<decltype(Slot)>>
struct Hook;

// Slot is a template argument, so functions of the same signature still get their own real and
// name.
template <auto* Slot, typename Result, typename... Args>
struct Hook<Slot, Result(GLAD_API_PTR*)(Args...)> {
    static inline Result(GLAD_API_PTR* real)(Args...) = nullptr;
    static inline const char* name = "";

    static Result GLAD_API_PTR recorded(Args... args)
    {
        record(name, args...);
        return real(args...);
    }

    static void install(const char* functionName)
    {
        // Skips functions the loader left null. Hooking a slot twice would make real point at
        // recorded, which would then call itself forever.
        if (*Slot != nullptr && *Slot != &recorded) {
            name = functionName;
            real = *Slot;
            *Slot = &recorded;
        }
    }
};

void hookEveryFunction()
{
#define HOOK(function) Hook<&glad_##function>::install(#function);
#include "gl_hooks.inc"
#undef HOOK
}

} // namespace

void startRecordingGlCalls()
{
    hookEveryFunction();
    calls.clear();
    recording = true;
}

std::vector<GlCall> stopRecordingGlCalls()
{
    recording = false;
    return std::move(calls);
}
