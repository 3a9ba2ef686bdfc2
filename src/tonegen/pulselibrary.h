/*
 * Loads the sound server's client library at run time instead of linking it, and gives a table of
 * function pointers named after the library's functions. One list of those functions serves twice:
 * it declares each pointer member, and at load time it looks each one up by name, so adding a
 * function to the list is enough to both declare and load it. get() loads the library once, on its
 * first call, and every later caller shares that result. If the library or any listed function is
 * missing, get() returns null and none of the pointers is offered.
 */
#pragma once

#include <dlfcn.h>
#include <pulse/pulseaudio.h>

// The sound server's client library, loaded when sound is first needed: programs that only
// build images never pay for loading it.
#define SONARITH_PULSE_FUNCTIONS(X)                                                                \
    X(pa_mainloop_new)                                                                             \
    X(pa_mainloop_free)                                                                            \
    X(pa_mainloop_get_api)                                                                         \
    X(pa_mainloop_prepare)                                                                         \
    X(pa_mainloop_poll)                                                                            \
    X(pa_mainloop_dispatch)                                                                        \
    X(pa_mainloop_wakeup)                                                                          \
    X(pa_mainloop_iterate)                                                                         \
    X(pa_context_new)                                                                              \
    X(pa_context_unref)                                                                            \
    X(pa_context_connect)                                                                          \
    X(pa_context_disconnect)                                                                       \
    X(pa_context_get_state)                                                                        \
    X(pa_context_set_state_callback)                                                               \
    X(pa_stream_new)                                                                               \
    X(pa_stream_unref)                                                                             \
    X(pa_stream_connect_playback)                                                                  \
    X(pa_stream_disconnect)                                                                        \
    X(pa_stream_get_state)                                                                         \
    X(pa_stream_set_state_callback)                                                                \
    X(pa_stream_set_write_callback)                                                                \
    X(pa_stream_set_underflow_callback)                                                            \
    X(pa_stream_write)                                                                             \
    X(pa_stream_writable_size)                                                                     \
    X(pa_stream_drain)                                                                             \
    X(pa_stream_trigger)                                                                           \
    X(pa_stream_get_time)                                                                          \
    X(pa_stream_get_timing_info)                                                                   \
    X(pa_stream_update_timing_info)                                                                \
    X(pa_operation_unref)

struct PulseLibrary
{
// Each member has the exact type of the library function it names, so calls through it are checked
// against the header's declaration; it stays null until loaded.
#define SONARITH_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    SONARITH_PULSE_FUNCTIONS(SONARITH_PULSE_MEMBER)
#undef SONARITH_PULSE_MEMBER

    static const PulseLibrary* get()
    {
        // A static local: the load runs once, on the first call, and concurrent and later callers
        // all share its result, so a failed load is never retried.
        static const PulseLibrary library = [] {
            PulseLibrary l;
            // RTLD_NOW resolves the library's own symbols at load, so a broken library fails here
            // and not at a later call; RTLD_LOCAL keeps its symbols out of the process's global
            // lookup.
            void* handle = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
            // Without the library, every pointer in the table stays null.
            if (!handle)
                return l;
            // Becomes false at the first function that is not found, and stays false.
            bool complete = true;
#define SONARITH_PULSE_LOAD(name)                                                                  \
    l.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                            \
    complete = complete && l.name;
            // A table missing even one function is swapped for an all-null one, so a table
            // returned by get() never holds a null pointer.
            SONARITH_PULSE_FUNCTIONS(SONARITH_PULSE_LOAD)
#undef SONARITH_PULSE_LOAD
            return complete ? l : PulseLibrary{};
        }();
        // pa_mainloop_new stands for the whole table, because the table is either complete or all
        // null.
        return library.pa_mainloop_new ? &library : nullptr;
    }
};
