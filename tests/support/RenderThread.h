#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

/** A stand-in for the audio device in stress tests: renders two-channel blocks on its own thread
    until it is stopped, and counts the blocks that held a non-finite sample. Without a pause it
    renders the next block at once, the hardest case for what it shares with other threads; a
    pause between blocks leaves the gap a device leaves between its calls.
*/
class RenderThread
{
public:
    using Render = std::function<void (juce::AudioBuffer<float>&)>;

    /** Starts rendering blocks of `blockSize` samples and returns once the first one is done. */
    RenderThread (int blockSize, Render renderToUse, std::chrono::microseconds pauseBetweenBlocks = {})
        : render (std::move (renderToUse)),
          pause (pauseBetweenBlocks),
          thread ([this, blockSize] { run (blockSize); })
    {
        while (blocks == 0)
            std::this_thread::yield();
    }

    ~RenderThread() { stop(); }

    void stop()
    {
        shouldStop = true;
        if (thread.joinable())
            thread.join();
    }

    long getBlocks() const noexcept    { return blocks.load(); }
    long getBadBlocks() const noexcept { return badBlocks.load(); }

private:
    void run (int blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        while (! shouldStop)
        {
            render (block);

            bool finite = true;
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    finite = finite && std::isfinite (block.getSample (channel, i));

            if (! finite)
                ++badBlocks;
            ++blocks;

            if (pause.count() > 0)
                std::this_thread::sleep_for (pause);
        }
    }

    Render render;
    const std::chrono::microseconds pause;
    std::atomic<bool> shouldStop { false };
    std::atomic<long> blocks { 0 }, badBlocks { 0 };
    std::thread thread;
};
