// The default plug-ins of every track are real VST3 plug-ins, hosted through JUCE's VST3 format.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/ThreadTimes.h"
#include "tracks/TrackGraphTestSupport.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <map>

using graph_testing::findParameter;

namespace
{
std::unique_ptr<juce::AudioPluginInstance> createDefaultPlugin (const juce::String& bundleName)
{
    const auto bundle = getCompiledPluginsFolder().getChildFile ("LINUX").getChildFile (bundleName);
    if (! bundle.isDirectory())
        return {};

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}

/** Whether a thread of this process is, at this moment, in a sleep of a fixed length: where a
    thread that looks for work every millisecond spends its time between looks. A thread that
    waits for work is found in poll() instead. */
bool isInTimedSleep (pid_t thread)
{
    // The first field is the number of the system call the thread is in, or "running".
    const auto call = juce::File ("/proc/self/task/" + juce::String (thread) + "/syscall")
                          .loadFileAsString().upToFirstOccurrenceOf (" ", false, false).trim();
    if (call.isEmpty() || ! call.containsOnly ("0123456789"))
        return false;

    const auto number = call.getIntValue();
    return number == SYS_clock_nanosleep
          #ifdef SYS_nanosleep
           || number == SYS_nanosleep
          #endif
        ;
}

struct IdleThread
{
    ThreadSample used;
    int looks = 0;
    int foundInTimedSleep = 0;
};

/** What each thread of this process did while the message loop ran for `ms`, leaving out this
    (the message) thread and the framework's timer threads, whose wake-ups the host's own timers
    set. What is left are the plug-ins' threads and the framework's idle worker threads. Every
    few milliseconds each of them is looked at, to tell a thread that sleeps between looks for
    work from one that waits for it. */
std::vector<IdleThread> otherThreadsWhileIdle (int ms)
{
    const auto isOther = [] (const ThreadSample& t) { return t.id != getpid() && t.name != "JUCE Timer"; };
    const auto start = ThreadTimes::sampleThreads (getpid());

    std::map<pid_t, IdleThread> threads;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        for (const auto& [id, thread] : start)
        {
            if (! isOther (thread))
                continue;
            auto& seen = threads[id];
            ++seen.looks;
            seen.foundInTimedSleep += isInTimedSleep (id) ? 1 : 0;
        }
    }

    std::vector<IdleThread> result;
    for (const auto& used : ThreadTimes::usedBetween (start, ThreadTimes::sampleThreads (getpid())))
    {
        if (! isOther (used))
            continue;
        auto thread = threads[used.id];
        thread.used = used;
        result.push_back (thread);
    }
    return result;
}

void expectEveryOtherThreadQuiet (const char* when)
{
    // A plug-in binary's message thread that looks for work every millisecond wakes about a
    // thousand times a second, in every second, and is mostly found asleep between looks. One
    // that waits wakes only for its work: its start (a few dozen wake-ups, which on a loaded
    // machine may fall late) and whatever its display connection hears. The framework asks to
    // hear of every top-level window that any program on the display opens, moves or closes, so
    // other programs busy on the same display (other tests, run at once) wake a waiting thread
    // hundreds of times a second too: such a thread is still found in its wait, and uses next to
    // no processor time. The full run still gives this test the display to itself; this keeps it
    // right where it shares the display. A quiet second within five passes.
    const auto isBusy = [] (const IdleThread& t)
    {
        if (t.used.switches < 50)
            return false;
        const auto sleepsBetweenLooks = t.looks > 0 && t.foundInTimedSleep * 10 >= t.looks;
        return sleepsBetweenLooks || t.used.cpuSeconds >= 0.25;
    };

    std::vector<IdleThread> busy;
    for (int second = 0; second < 5; ++second)
    {
        busy = otherThreadsWhileIdle (1000);
        busy.erase (std::remove_if (busy.begin(), busy.end(), [&] (const auto& t) { return ! isBusy (t); }), busy.end());
        if (busy.empty())
            return;
    }

    for (const auto& thread : busy)
        ADD_FAILURE() << when << ": thread " << thread.used.id << " (" << thread.used.name << ") woke " << thread.used.switches
                      << " times in a second, in each of five, was found in a timed sleep " << thread.foundInTimedSleep
                      << " times in " << thread.looks << " looks and used " << thread.used.cpuSeconds << " s of processor time";
}

/** Processes blocks of constant 1.0 in both channels and returns the last block. */
juce::AudioBuffer<float> processOnes (juce::AudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 512);
        processor.processBlock (buffer, midi);
    }
    return buffer;
}
} // namespace

TEST (DefaultTrackPlugins, GainScalesBothChannels)
{
    auto gain = createDefaultPlugin ("GainPlugin.vst3");
    ASSERT_NE (gain, nullptr) << "the build places GainPlugin.vst3 in CompiledPlugins/LINUX";
    gain->setPlayConfigDetails (2, 2, 48000.0, 512);
    gain->prepareToPlay (48000.0, 512);

    EXPECT_FLOAT_EQ (processOnes (*gain, 1).getSample (1, 511), 1.0f); // unity by default

    auto* parameter = findParameter (*gain, "Gain");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (0.25f); // 0.5 on its 0..2 range
    const auto out = processOnes (*gain, 3);
    EXPECT_NEAR (out.getSample (0, 100), 0.5f, 1e-5f);
    EXPECT_NEAR (out.getSample (1, 100), 0.5f, 1e-5f);
    gain->releaseResources();
}

TEST (DefaultTrackPlugins, PanFadesTheOtherSide)
{
    auto pan = createDefaultPlugin ("PanPlugin.vst3");
    ASSERT_NE (pan, nullptr);
    pan->setPlayConfigDetails (2, 2, 48000.0, 512);
    pan->prepareToPlay (48000.0, 512);

    const auto centre = processOnes (*pan, 1);
    EXPECT_FLOAT_EQ (centre.getSample (0, 10), 1.0f);
    EXPECT_FLOAT_EQ (centre.getSample (1, 10), 1.0f);

    auto* parameter = findParameter (*pan, "Pan");
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (0.0f); // hard left
    const auto left = processOnes (*pan, 3);
    EXPECT_NEAR (left.getSample (0, 100), 1.0f, 1e-5f);
    EXPECT_NEAR (left.getSample (1, 100), 0.0f, 1e-5f);
    pan->releaseResources();
}

TEST (DefaultTrackPlugins, TheirMessageThreadsWaitForWorkWhileIdleAndOnceTheirEditorHasClosed)
{
    auto gain = createDefaultPlugin ("GainPlugin.vst3");
    auto pan = createDefaultPlugin ("PanPlugin.vst3");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (pan, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    expectEveryOtherThreadQuiet ("idle");

    if (! isDisplayAvailable())
        return;   // the rest opens the plug-in's own editor in a window

    {
        // While its editor is open the host's loop runs the plug-in's messages: that loop must
        // not find the plug-in's waiting descriptor ready and spin on it.
        juce::DocumentWindow window ("Gain", juce::Colours::black, 0, true);
        window.setContentOwned (gain->createEditorIfNeeded(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        const auto start = ThreadTimes::sampleThreads (getpid());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        const auto end = ThreadTimes::sampleThreads (getpid());
        EXPECT_LT (end.at (getpid()).cpuSeconds - start.at (getpid()).cpuSeconds, 0.5) << "the message thread spins";
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    expectEveryOtherThreadQuiet ("after the editor closed");
    // Deleting the plug-ins locks their message threads' loops: a thread that stopped
    // dispatching would hang here.
}
