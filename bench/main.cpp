#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>

namespace
{
/** Writes every log line to stderr and counts the failed jassert lines among them, which fail
    the run once the benchmarks have ended: a figure measured past a broken promise means little. */
struct CountingLogger : juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith ("JUCE Assertion failure"))
            ++assertions;
    }

    std::atomic<int> assertions { 0 };
};
} // namespace

int main (int argc, char** argv)
{
    // Never deleted: static objects may still assert.
    auto* logger = new CountingLogger();
    juce::Logger::setCurrentLogger (logger);

    {
        // Only when an application factory is set does JUCE install its X error handlers; without
        // them a harmless X error under a bare Xvfb ends the run (benchmarks that open windows).
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        juce::ScopedJuceInitialiser_GUI juce;
        ::benchmark::Initialize (&argc, argv);
        if (::benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        ::benchmark::RunSpecifiedBenchmarks();
        ::benchmark::Shutdown();
    }

    if (logger->assertions > 0)
    {
        std::fprintf (stderr, "%d failed assertions (above)\n", logger->assertions.load());
        return 1;
    }
    return 0;
}
