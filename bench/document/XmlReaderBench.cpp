// Reading a project-shaped file of N gestures with XmlReader (the gestures built as a tree, as a
// project opens them) against juce::parseXML of the same file in the same loop ("ratio" = read
// time ÷ parse time).
#include "BenchSupport.h"

#include "document/XmlReader.h"

namespace
{
juce::File writeProjectShapedFile (int gestures)
{
    // A stream, not a String: a String finds its end on every append, which made writing the
    // large file take seconds.
    juce::MemoryOutputStream text;
    text.preallocate ((size_t) gestures * 560);
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Document>\n  <ProjectSettings/>\n  <Gestures>\n";

    juce::Random random (7);
    for (int i = 0; i < gestures; ++i)
    {
        const auto cue = i * 0.25;
        text << "    <Gesture UUID=\"" << juce::Uuid().toDashedString() << "\" CueTime=\"" << cue << "\" CueLength=\"1.0\""
             << " MinMidics=\"" << 60.0 + random.nextDouble() << "\" MaxMidics=\"" << 64.0 + random.nextDouble() << "\""
             << " GestureSynthMethod=\"0\" OriginalFile=\"Basic/Sine.txt\" OriginalLocation=\"2\""
             << " SynthExpression=\"sin(2*pi*f*t)\" DisplayName=\"Gesture " << i << "\" AssignedTrack=\"" << (i % 2) << "\">\n"
             << "      <Pitch>\n"
             << "        <Point time=\"" << cue << "\" value=\"" << 60.0 + random.nextDouble() << "\"/>\n"
             << "        <Point time=\"" << cue + 0.1 << "\" value=\"" << 62.0 + random.nextDouble() << "\"/>\n"
             << "        <Point time=\"" << cue + 1.0 << "\" value=\"" << 64.0 + random.nextDouble() << "\"/>\n"
             << "      </Pitch>\n"
             << "    </Gesture>\n";
    }
    text << "  </Gestures>\n</Document>\n";

    const auto file = juce::File::createTempFile (".zebxml");
    file.replaceWithData (text.getData(), text.getDataSize());
    return file;
}
} // namespace

static void readProjectShapedFile (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto file = writeProjectShapedFile (count);
    const juce::StringArray treeTags { "Gestures" };

    double readSeconds = 0.0, parseSeconds = 0.0;

    for (auto _ : state)
    {
        bench_support::settleAllocator();
        parseSeconds += bench_support::secondsOf ([&] { benchmark::DoNotOptimize (juce::parseXML (file)); });
        bench_support::settleAllocator();

        readSeconds += bench_support::secondsOf ([&]
        {
            const auto result = XmlReader::readFile (file, treeTags);
            if (result.document == nullptr || result.trees.size() != 1 || result.trees[0].getNumChildren() != count)
                state.SkipWithError ("the read failed");
        });
    }

    bench_support::reportRatio (state, readSeconds, parseSeconds, (double) state.iterations());
    state.counters["file_MB"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}
BENCHMARK (readProjectShapedFile)->Arg (100)->Arg (10000)->Unit (benchmark::kMillisecond)->Iterations (5)->Apply (bench_support::withMinimum);
