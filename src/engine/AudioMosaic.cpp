#include "engine/AudioMosaic.h"

AudioMosaic::AudioMosaic (const juce::String& nameToUse, std::unique_ptr<juce::AudioFormatReader> readerToUse,
                          juce::ThreadPool& poolToUse, double rate)
    : name (nameToUse), analysisRate (rate), reader (std::move (readerToUse)), pool (poolToUse)
{
    if (reader != nullptr)
    {
        fileLength = reader->lengthInSamples;
        fileRate = reader->sampleRate;
        channelCount = (int) reader->numChannels;
    }
    else
    {
        analysisState = Failed;
    }
}

AudioMosaic::~AudioMosaic() = default;
