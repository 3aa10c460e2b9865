// The entry points of libFuzzer for one target, chosen when this file is compiled
// (SCRIBTONE_FUZZ_TARGET, the name of its corpus folder).
#include "FuzzEnvironment.h"
#include "FuzzTargets.h"

namespace
{
const fuzzing::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    target = fuzzing::findTarget (SCRIBTONE_FUZZ_TARGET);
    fuzzing::check (target != nullptr, "unknown fuzz target " SCRIBTONE_FUZZ_TARGET);
    fuzzing::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    return target->run (data, size);
}
