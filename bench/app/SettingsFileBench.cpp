// Reading a settings file of many keys (as a hostile or damaged file may hold) into the settings,
// against XmlReader's parse of the same bytes alone in the same loop ("ratio" = read time ÷
// parse time): the settings' own work on the values read must stay a small share of the parse.
#include "BenchSupport.h"

#include "app/SettingsFile.h"
#include "document/XmlReader.h"

static void readLargeSettingsFile (benchmark::State& state)
{
    const auto megabytes = (int) state.range (0);

    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; (int) text.getDataSize() < megabytes * 1024 * 1024; ++i)
        text << "  <VALUE name=\"key" << i << "\" val=\"value " << i << "\"/>\n";
    text << "</PROPERTIES>\n";

    const auto file = juce::File::createTempFile (".settings");
    file.replaceWithData (text.getData(), text.getDataSize());

    double readSeconds = 0.0, parseSeconds = 0.0;

    for (auto _ : state)
    {
        bench_support::settleAllocator();
        parseSeconds += bench_support::cpuSecondsOf ([&] { benchmark::DoNotOptimize (XmlReader::parse (text.getData(), text.getDataSize())); });
        bench_support::settleAllocator();

        readSeconds += bench_support::cpuSecondsOf ([&]
        {
            SettingsFile settings (file, -1);
            if (settings.getProblem().isNotEmpty() || settings.getAllProperties().size() == 0)
                state.SkipWithError ("the read failed");
        });
    }

    bench_support::reportRatio (state, readSeconds, parseSeconds, (double) state.iterations());
    state.counters["read_s"] = readSeconds / (double) state.iterations();
    state.counters["file_MB"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}
BENCHMARK (readLargeSettingsFile)->Arg (1)->Arg (10)->Unit (benchmark::kMillisecond)->Iterations (3)->Apply (bench_support::withMinimum);
