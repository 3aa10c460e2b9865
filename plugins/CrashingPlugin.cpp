// A test plug-in file that takes down whoever loads it: its module loads, and asking it for its
// plug-in factory ends the process with a segmentation fault. A scan must survive it. It uses no
// framework code, so that nothing but the crash is tested.
#include <csignal>

#if defined(_WIN32)
 #define SCRIBTONE_EXPORT extern "C" __declspec (dllexport)
#else
 #define SCRIBTONE_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

SCRIBTONE_EXPORT bool ModuleEntry (void*) { return true; }
SCRIBTONE_EXPORT bool ModuleExit() { return true; }

SCRIBTONE_EXPORT void* GetPluginFactory()
{
    std::raise (SIGSEGV);
    return nullptr;
}
