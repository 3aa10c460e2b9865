#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** While one lives, a failed jassert at `where` ("File.cpp:line", as JUCE reports it) on this
    thread fails no test: for a test that does on purpose what the framework asserts against,
    with the reason beside it. The test runner's logger asks isExpected(); the framework's
    assertions that are wrong everywhere are listed in tests/main.cpp instead.
*/
class ScopedExpectedAssertion
{
public:
    explicit ScopedExpectedAssertion (const char* where) : place (where) { expected().push_back (place); }
    ~ScopedExpectedAssertion() { expected().pop_back(); }

    static bool isExpected (const juce::String& where)
    {
        for (const auto* place : expected())
            if (where == place)
                return true;
        return false;
    }

private:
    static std::vector<const char*>& expected()
    {
        thread_local std::vector<const char*> places;
        return places;
    }

    const char* const place;
    JUCE_DECLARE_NON_COPYABLE (ScopedExpectedAssertion)
};
