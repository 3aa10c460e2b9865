#pragma once

#include <cstdlib>

/** The JACK server (dummy driver) that scripts/test starts for the tests that need a real, paced
    audio device. While an object lives, the JACK clients this process opens reach that server;
    the other tests see no device. */
class TestJackServer
{
public:
    TestJackServer()
    {
        const char* name = std::getenv ("SCRIBTONE_TEST_JACK_SERVER");
        available = name != nullptr && *name != 0;
        if (available)
            setenv ("JACK_DEFAULT_SERVER", name, 1);
    }

    ~TestJackServer()
    {
        if (available)
            unsetenv ("JACK_DEFAULT_SERVER");
    }

    bool isAvailable() const noexcept { return available; }

    static constexpr const char* skipReason = "needs the JACK server that scripts/test starts (SCRIBTONE_TEST_JACK_SERVER)";

private:
    bool available = false;
};
