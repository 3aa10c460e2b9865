/*
 * Renders single gesture voices block by block and measures the samples: waveform, frequency,
 * level, fades and silence. For each block a voice is handed a pitch, an amplitude and a position
 * t, where 0 to 1 is the gesture's span, and then asked for audio; it must have been prepared and
 * given a length before that. Phase, frequency and gain carry over from one block to the next, so
 * many tests first render blocks they do not measure, to bring the voice into a known state.
 * Expected sound comes from formulas, from a second voice or from a sample-by-sample reference.
 */
#include <gtest/gtest.h>

#include "document/DocumentNames.h"
#include "document/Gesture.h"
#include "document/ResourceFolders.h"
#include "engine/AudioMeasures.h"
#include "engine/GestureAudioSource.h"
#include "support/RenderSettings.h"
#include "support/ScopedInstallFolder.h"

#include <cmath>
#include <limits>

using namespace audio_measures;

namespace
{
constexpr double a4 = 69.0;  // 440 Hz

/** One prepared voice and the blocks it renders. */
struct VoiceRig
{
    // The length of 10 s keeps the middle of the gesture far from its end, so the fades at the
    // edges stay out of tests that do not ask for them.
    explicit VoiceRig (const juce::String& originalFile, const std::string& expression = {},
                       const juce::String& method = "BasicOscillator")
        : voice (method, originalFile, expression)
    {
        voice.prepareToPlay (renderBlockSize, renderRate);
        voice.setCueLength (10.0);
    }

    // The hand-over must come before the block is fetched, since it sets what that block plays.
    // Calls build on each other: the first inside the span ramps up from silence and glides from 1
    // Hz, and the next one at the same pitch is steady.
    juce::AudioBuffer<float> render (double t, double pitch = a4, double amplitude = 1.0, int channels = 2)
    {
        juce::AudioBuffer<float> block (channels, renderBlockSize);
        block.clear();
        voice.setHandOver (pitch, amplitude, t);
        voice.getNextAudioBlock ({ &block, 0, renderBlockSize });
        return block;
    }

    /** Channel 0 of `count` consecutive blocks in the middle of the gesture. */
    std::vector<float> renderSpan (int count, double pitch = a4, double amplitude = 1.0)
    {
        std::vector<float> samples;
        // The position stays at 0.5 for all blocks. The voice keeps its own phase, so the joined
        // samples form one continuous wave although t does not advance.
        for (int i = 0; i < count; ++i)
        {
            const auto block = render (0.5, pitch, amplitude);
            const auto part = channelSamples (block, 0);
            samples.insert (samples.end(), part.begin(), part.end());
        }
        return samples;
    }

    GestureAudioSource voice;
};

// With a square wave every sample's size is 0.1 × the gain applied to it.
float gainOf (const juce::AudioBuffer<float>& block, int sample)
{
    // The sign only tells the half of the square wave, so it is dropped: a sample of -0.05 means a
    // gain of 0.5.
    return std::abs (block.getSample (0, sample)) / 0.1f;
}
} // namespace

TEST (GestureAudioSource, RecognisesWaveformNamesWithEitherSeparator)
{
    // Either separator is accepted, but the rest of a factory name must match exactly. Any other
    // name ending in a lower-case ".txt" counts as an equation, and what remains, the empty name
    // included, has no waveform.
    const struct { const char* name; GestureAudioSource::WaveformKind kind; } cases[] = {
        { "Basic\\Saw.txt",    GestureAudioSource::saw },
        { "Basic/Saw.txt",     GestureAudioSource::saw },
        { "Basic\\Sine.txt",   GestureAudioSource::sine },
        { "Basic/Square.txt",  GestureAudioSource::square },
        { "Basic\\Expr.txt",   GestureAudioSource::equation },
        { "MyWave.txt",        GestureAudioSource::equation },
        { "Basic\\saw.txt",    GestureAudioSource::equation },  // case-sensitive: just a ".txt" name
        { "Basic/x/Sine.txt",  GestureAudioSource::equation },  // not the factory file, only named like it
        { "MyBasic/Sine.txt",  GestureAudioSource::equation },
        { "Basic\\Saw.TXT",    GestureAudioSource::none },
        { "",                  GestureAudioSource::none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (GestureAudioSource::waveformKindForName (c.name), c.kind) << c.name;
}

TEST (GestureAudioSource, WaveformsHaveTheirFrequencyLevelAndShape)
{
    // A ramp from 0 to 0.2 has a mean of 0.1 and an RMS of 0.2/√3, about 0.115. The sine's RMS is
    // 0.1/√2, about 0.071, and a square's equals its peak.
    const struct { const char* file; double peak, mean, rms; } cases[] = {
        { "Basic\\Saw.txt",     0.2, 0.1, 0.2 / std::sqrt (3.0) },  // not centred: 0 up to 0.2
        { "Basic\\Sine.txt",    0.1, 0.0, 0.1 / std::sqrt (2.0) },
        { "Basic\\Square.txt",  0.1, 0.0, 0.1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        VoiceRig rig (c.file);
        rig.renderSpan (2);  // the onset block glides up from 1 Hz
        const auto x = rig.renderSpan (16);

        EXPECT_NEAR (frequencyByZeroCrossings (x, renderRate), 440.0, 0.2);
        EXPECT_NEAR (peak (x), c.peak, 2e-3);
        EXPECT_NEAR (mean (x), c.mean, 3e-3);
        EXPECT_NEAR (rms (x), c.rms, 2e-3);
        // A tone only 10 Hz away must measure less than a fifth of the wanted one, which a wave at
        // a wrong or wandering pitch would not give.
        EXPECT_LT (magnitudeAt (x, 430.0, renderRate), 0.2 * magnitudeAt (x, 440.0, renderRate));
    }

    // The square takes only its two values: −0.1 for phases below π, +0.1 from π on.
    VoiceRig square ("Basic\\Square.txt");
    // Passes the onset, whose gain ramp would scale the samples to values between the two levels;
    // the exact comparison below needs a steady gain of 1.
    square.renderSpan (2);
    for (auto v : square.renderSpan (2))
        EXPECT_TRUE (v == -0.1f || v == 0.1f) << v;
}

TEST (GestureAudioSource, EquationsPlayLikeTheWaveformsTheyDescribe)
{
    // In an equation x is the phase from 0 to 2π, and its value is scaled by 0.1 like the built-in
    // waves. So x/pi runs from 0 to 2 and gives the saw's 0 to 0.2.
    const struct { const char* expression; const char* file; } cases[] = {
        { "sin(x)",           "Basic\\Sine.txt" },
        { "x/pi",             "Basic\\Saw.txt" },
        { "x < pi ? -1 : 1",  "Basic\\Square.txt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        VoiceRig equation ("Basic\\Expr.txt", c.expression);
        VoiceRig direct (c.file);

        EXPECT_EQ (equation.voice.getWaveformKind(), GestureAudioSource::equation);
        EXPECT_TRUE (equation.voice.getEquationError().isEmpty());

        // Onset, glide and steady blocks alike.
        const auto a = equation.renderSpan (4);
        // Both voices start fresh and get the same calls, so their phases stay in step and the
        // samples can be compared one by one.
        const auto b = direct.renderSpan (4);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1e-6) << "sample " << i;
    }
}

TEST (GestureAudioSource, EquationWithoutStoredTextIsReadFromItsFile)
{
    // Declared first, so that the temporary folder is in place before files are written to it and
    // stays until the last voice has read its equation.
    ScopedInstallFolder install;
    const auto documents = getCustomEquationsFolder();
    // The line break at the end belongs to the test: a text file often ends with one, and the
    // equation must still compile.
    writeTextFile (documents.getChildFile ("MyWave.txt"), "x/pi\n");
    writeTextFile (install.get().getChildFile ("Synthesis/Basic/Ramp.txt"), "x/pi");
    // This file really exists beside the equations folder. Hearing a sine for it below therefore
    // shows that the path was refused, not that nothing was found.
    writeTextFile (documents.getParentDirectory().getChildFile ("Outside.txt"), "x/pi");

    // The files all hold x/pi while the fallback is sin(x), so the sound alone tells which source
    // was used: a saw means the file was read, a sine means the fallback or the stored text.
    const struct { const char* file; const char* expression; const char* playsLike; } cases[] = {
        { "Basic\\Expr.txt",      "",       "Basic\\Sine.txt" },  // no such file: sin(x)
        { "Basic\\Ramp.txt",      "",       "Basic\\Saw.txt" },   // the synthesis folder
        { "Basic/Ramp.txt",       "",       "Basic\\Saw.txt" },
        { "MyWave.txt",           "",       "Basic\\Saw.txt" },   // the user's equations
        { "MyWave.txt",           "sin(x)", "Basic\\Sine.txt" },  // the stored text wins
        { "..\\Outside.txt",      "",       "Basic\\Sine.txt" },  // never outside the folder
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        VoiceRig equation (c.file, c.expression);
        VoiceRig expected (c.playsLike);
        const auto a = equation.renderSpan (3);
        const auto b = expected.renderSpan (3);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1e-6) << "sample " << i;
    }
}

TEST (GestureAudioSource, BadEquationIsSilentAndSaysWhy)
{
    // An open bracket, an unknown function, a missing operand and an unknown variable.
    for (const auto* text : { "sin(x", "nonsense(x)", "x +", "y * 2" })
    {
        SCOPED_TRACE (text);
        VoiceRig rig ("Basic\\Expr.txt", text);

        EXPECT_TRUE (rig.voice.getEquationError().contains ("cannot be used"));
        EXPECT_TRUE (rig.voice.getEquationError().contains (text));
        // Exactly zero over three blocks, onset included: a voice with a bad equation does not
        // fall back to the sine that a missing file gets.
        EXPECT_EQ (peak (rig.renderSpan (3)), 0.0f);
    }
}

TEST (GestureAudioSource, EquationValuesThatAreNotFiniteBecomeSilence)
{
    // These texts compile, so there is no error to report; the trouble lies in their values.
    // 1e300*(x+1) is finite as a double but far beyond what a float can hold, and log(x) is
    // infinite only where the phase is 0.
    for (const auto* text : { "1/(x-x)", "infinity", "sqrt(-1)", "1e300*(x+1)", "log(x)" })
    {
        SCOPED_TRACE (text);
        VoiceRig rig ("Basic\\Expr.txt", text);
        EXPECT_TRUE (rig.voice.getEquationError().isEmpty());

        const auto x = rig.renderSpan (3);
        for (auto v : x)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST (GestureAudioSource, ExtremePitchesStayBoundedAndFinite)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    for (const auto* file : { "Basic\\Saw.txt", "Basic\\Sine.txt" })
    {
        // Pitch 135 is about 19.9 kHz, while 200 would be about 850 kHz, far above half the sample
        // rate. At -1000 the frequency is practically 0, and NaN stands for a broken pitch curve.
        for (const auto pitch : { -1000.0, 135.0, 200.0, 1.0e4, nan })
        {
            SCOPED_TRACE (juce::String (file) + " at " + juce::String (pitch));
            VoiceRig rig (file);
            const auto x = rig.renderSpan (8, pitch);
            for (auto v : x)
                ASSERT_TRUE (std::isfinite (v));
            // 0.2 is the top of the saw, the louder of the two waves; a phase that ran past 2π
            // would exceed it.
            EXPECT_LE (peak (x), 0.2f + 1e-6f);
        }
    }
}

TEST (GestureAudioSource, NewSpanRampsFromZeroAndGlidesUpToThePitch)
{
    VoiceRig rig ("Basic\\Sine.txt");
    const auto first = rig.render (0.5);

    // The onset ramp starts at 0, and the glide from 1 Hz gives barely two periods in the block.
    EXPECT_EQ (first.getSample (0, 0), 0.0f);
    // At sample k the gain is k divided by the block size, so the wave cannot rise above that
    // share of its 0.1 peak.
    for (int k = 0; k < renderBlockSize; ++k)
        ASSERT_LE (std::abs (first.getSample (0, k)), 0.1f * (float) k / renderBlockSize + 1e-6f);
    // A linear glide from 1 to 440 Hz averages about 220 Hz, well under the limit.
    EXPECT_LT (frequencyByZeroCrossings (channelSamples (first, 0), renderRate), 300.0);

    EXPECT_NEAR (frequencyByZeroCrossings (rig.renderSpan (8), renderRate), 440.0, 0.2);

    // A pitch change glides linearly over the next block, then holds.
    const auto glide = channelSamples (rig.render (0.5, a4 + 12.0), 0);
    // Twelve semitones up is 880 Hz. A linear glide from 440 Hz averages 550 Hz over the first
    // half of the block and 770 Hz over the second. Few zero crossings fall into so short a
    // stretch, hence the wide limits.
    const auto firstHalf = frequencyByZeroCrossings ({ glide.begin(), glide.begin() + 256 }, renderRate);
    const auto secondHalf = frequencyByZeroCrossings ({ glide.begin() + 256, glide.end() }, renderRate);
    EXPECT_GT (firstHalf, 460.0);
    EXPECT_LT (firstHalf, secondHalf);
    EXPECT_LT (secondHalf, 870.0);
    EXPECT_NEAR (frequencyByZeroCrossings (rig.renderSpan (8, a4 + 12.0), renderRate), 880.0, 0.5);
}

TEST (GestureAudioSource, GainFollowsTheFadeRules)
{
    // previousT sets the state before the measured block: 0.5 leaves the voice sounding at full
    // gain, -1 takes it out of the span so that the next block is an onset. In the first and last
    // 1 % the gain is the distance to the edge divided by 0.01, so 0.005 and 0.995 both give 0.5.
    // With a length of 1 s, 0.995 leaves only 5 ms, less than a block, and the gain goes to 0
    // instead.
    const struct
    {
        const char* name;
        double previousT, t, lengthSeconds;
        float startGain, endGain;
    } cases[] = {
        { "middle",                     0.5,  0.5,   10.0, 1.0f, 1.0f },
        { "first 1 %",                  0.5,  0.005, 10.0, 1.0f, 0.5f },
        { "last 1 %",                   0.5,  0.995, 10.0, 1.0f, 0.5f },
        { "block reaches the end",      0.5,  0.995, 1.0,  1.0f, 0.0f },  // before the 1 % rule
        { "end exactly",                0.5,  1.0,   10.0, 1.0f, 0.0f },
        { "onset ignores the 1 % rule", -1.0, 0.005, 10.0, 0.0f, 1.0f },
        { "start exactly",              -1.0, 0.0,   10.0, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig ("Basic\\Square.txt");
        rig.render (0.5);
        rig.render (c.previousT);
        // Set only now, so that the shorter length applies to the measured block and not to those
        // that prepare it.
        rig.voice.setCueLength (c.lengthSeconds);
        const auto block = rig.render (c.t);

        EXPECT_NEAR (gainOf (block, 0), c.startGain, 1e-5);
        // The ramp reaches its end gain at the first sample of the following block. The last
        // sample here is one step short of it: going from 1 to 0, it still has a gain of 1 divided
        // by the block size.
        EXPECT_NEAR (gainOf (block, renderBlockSize - 1), c.startGain + (c.endGain - c.startGain) * (renderBlockSize - 1) / renderBlockSize, 1e-5);
        EXPECT_NEAR (gainOf (block, renderBlockSize / 2), (c.startGain + c.endGain) / 2, 1e-5);
    }
}

TEST (GestureAudioSource, LeavingTheSpanGivesAShortTailOnlyInsideTheRegion)
{
    // The tail hides the click of a sound that stops abruptly. It is left out when the last gain
    // was 0.001, too quiet to need it, and when the fade was cleared beforehand.
    const struct { const char* name; float amplitude; bool clearFade; bool tail; } cases[] = {
        { "audible",            0.5f,   false, true },
        { "at the threshold",   0.001f, false, false },
        { "fade cleared",       1.0f,   true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig ("Basic\\Square.txt");
        rig.renderSpan (2, a4, c.amplitude);
        if (c.clearFade)
            rig.voice.clearFade();

        // The block's region lies between guard samples that must keep their value.
        juce::AudioBuffer<float> buffer (2, renderBlockSize + 200);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 7.0f, buffer.getNumSamples());

        // Position 1.5 is past the end of the span, so this is the first block after the voice was
        // sounding.
        rig.voice.setHandOver (a4, c.amplitude, 1.5);
        rig.voice.getNextAudioBlock ({ &buffer, 100, renderBlockSize });

        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (buffer.getSample (0, i) == 7.0f && buffer.getSample (1, renderBlockSize + 100 + i) == 7.0f);

        // The tail falls in a straight line over 64 samples: at amplitude 0.5 and k = 32 the size
        // is 0.1 × 0.5 × 0.5 = 0.025. The rest must be exactly 0, which also shows that the old
        // 7.0 was overwritten within the region.
        for (int k = 0; k < renderBlockSize; ++k)
        {
            const auto v = std::abs (buffer.getSample (0, 100 + k));
            if (k >= 64 || ! c.tail)
                ASSERT_EQ (v, 0.0f) << k;
            else
                ASSERT_NEAR (v, 0.1f * c.amplitude * (1.0f - k / 64.0f), 1e-6f) << k;
        }

        // The tail is played once: a second block outside the span is silent.
        EXPECT_EQ (peak (channelSamples (rig.render (1.5), 0)), 0.0f);
    }
}

TEST (GestureAudioSource, ResetPlaybackStartsAfresh)
{
    VoiceRig rig ("Basic\\Square.txt");
    // Leaves the voice at full gain and somewhere within its period, so that a reset which forgot
    // either would show below.
    rig.renderSpan (4);
    rig.voice.resetPlayback();

    const auto block = rig.render (0.5);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);  // onset ramp again
    EXPECT_LT (block.getSample (0, 1), 0.0f);  // phase 0: the square's lower half
}

TEST (GestureAudioSource, VoicesWithoutAnOscillatorClearTheirBlock)
{
    // Declared before the mosaic that refers to it, so it is destroyed after it.
    juce::ThreadPool pool (1);
    AudioMosaic::Ptr mosaic (new AudioMosaic ("missing.wav", nullptr, pool, renderRate));

    for (const auto* method : { "ResynthFromSampleV2", "SomethingElse" })
    {
        SCOPED_TRACE (method);
        GestureAudioSource voice (method, "sound.wav", {});
        voice.prepareToPlay (renderBlockSize, renderRate);
        voice.setCueLength (1.0);
        voice.setAudioMosaic (mosaic);
        EXPECT_EQ (voice.getAudioMosaic(), mosaic);

        // In a mixer the block holds another voice's sound: it must not be left as it was.
        juce::AudioBuffer<float> block (2, renderBlockSize);
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.3f, renderBlockSize);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.3f, renderBlockSize);
        voice.setHandOver (a4, 1.0, 0.5);
        voice.getNextAudioBlock ({ &block, 0, renderBlockSize });
        // A voice that simply returned without writing would leave 0.3 here.
        EXPECT_EQ (block.getMagnitude (0, renderBlockSize), 0.0f);
    }
}

TEST (GestureAudioSource, RendersIntoAMonoBlock)
{
    VoiceRig rig ("Basic\\Sine.txt");
    // The first block holds the onset ramp, so only the second can be measured at full level.
    rig.render (0.5, a4, 1.0, 1);
    EXPECT_NEAR (rig.render (0.5, a4, 1.0, 1).getMagnitude (0, 0, renderBlockSize), 0.1f, 1e-3f);
}

TEST (GestureAudioSource, GestureVoiceStartsWithItsGesturesLengthThenTimesItsEndByTheLengthHandedOver)
{
    juce::ValueTree tree (IDs::Gesture);
    tree.setProperty (IDs::GestureSynthMethod, "BasicOscillator", nullptr);
    tree.setProperty (IDs::OriginalFile, "Basic/Square.txt", nullptr);
    tree.setProperty (IDs::CueLength, 1.0, nullptr);
    // Held by a pointer so that it can be destroyed before the first block: the voice must take
    // what it needs in its constructor.
    auto gesture = std::make_unique<Gesture> (tree);

    GestureAudioSource voice (*gesture);
    voice.prepareToPlay (renderBlockSize, renderRate);
    EXPECT_EQ (voice.getWaveformKind(), GestureAudioSource::square);
    gesture.reset();   // the voice never reads its gesture again

    juce::AudioBuffer<float> block (2, renderBlockSize);
    const auto render = [&] (double t)
    {
        voice.setHandOver (a4, 1.0, t);
        voice.getNextAudioBlock ({ &block, 0, renderBlockSize });
    };

    render (0.5);
    render (0.5);
    render (0.995);  // within the last block of a 1 s gesture: ramps to 0
    // The gain falls from 1 towards 0, so the last sample keeps one step of the ramp.
    EXPECT_NEAR (gainOf (block, renderBlockSize - 1), 1.0f / renderBlockSize, 1e-5);

    voice.setCueLength (100.0);   // 0.995 is now far from the last block: the last 1 % fade only
    // Brings the gain back up from 0 to 1, so that the next ramp starts at full level. At 100 s,
    // 0.995 leaves half a second, and that ramp ends at 0.5.
    render (0.5);
    render (0.995);
    EXPECT_NEAR (gainOf (block, renderBlockSize - 1), 0.5f, 0.002f);

    // A length of zero gives silence at any position. Two blocks are rendered, and only the second
    // is required to be silent.
    voice.setCueLength (0.0);
    render (0.5);
    render (0.5);
    EXPECT_EQ (block.getMagnitude (0, renderBlockSize), 0.0f);
}

TEST (GestureAudioSource, OscillatorsMatchTheSampleBySampleWaveformsTheyReplace)
{
    // The oscillators compute their phases a chunk at a time and the sine from a polynomial; the
    // old path added the increment sample after sample and took the sine in double precision.
    // Over blocks that glide between pitches (and from the first block's 1 Hz), each kind must
    // give what the old path gave: the sine within -100 dB of its amplitude, the others as good
    // as exactly as a float holds them (the square may differ where the phase lies on π).
    struct Kind { const char* file; const char* expression; double tolerance; int flipsAllowed; double (*wave) (double); };
    // The sine's tolerance is 1e-5, or -100 dB, of its amplitude 0.1 × 0.7, which makes 7e-7. The
    // two flips allowed for the square are samples on the other side of its jump, where rounding
    // of the phase decides the sign.
    const Kind kinds[] = {
        { "Basic\\Sine.txt",   "", 1.0e-5 * 0.1 * 0.7, 0, [] (double p) { return std::sin (p); } },
        { "Basic\\Saw.txt",    "", 1.0e-6, 0, [] (double p) { return p / juce::MathConstants<double>::pi; } },
        { "Basic\\Square.txt", "", 1.0e-6, 2, [] (double p) { return p < juce::MathConstants<double>::pi ? -1.0 : 1.0; } },
        { "Basic\\Expr.txt", "sin(x)*0.5+sin(2*x)*0.25", 1.0e-7, 0, [] (double p) { return std::sin (p) * 0.5 + std::sin (2 * p) * 0.25; } },
    };
    // Equal neighbours give steady blocks, unequal ones glides. The range goes from about 26 Hz at
    // pitch 20 to about 14.9 kHz at 130.
    const double pitches[] = { 69.0, 69.0, 80.0, 57.0, 57.0, 127.0, 130.0, 20.0, 69.5, 69.5 };
    constexpr float amplitude = 0.7f;

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.file);
        VoiceRig rig (kind.file, kind.expression);

        // The reference starts as a fresh voice does: at 1 Hz, phase 0 and gain 0.
        double frequency = 1.0, phase = 0.0, increment = frequency / renderRate * juce::MathConstants<double>::twoPi;
        float lastGain = 0.0f;
        double largest = 0.0;
        int flips = 0;

        for (auto pitch : pitches)
        {
            const auto block = rig.render (0.5, pitch, amplitude);

            // The frequency is capped just below half the sample rate, so the phase advances by
            // less than π per sample and one subtraction of 2π is enough to wrap it.
            const auto target = juce::jmin (440.0 * std::pow (2.0, (pitch - 69.0) / 12.0), renderRate * 0.499);
            const auto step = target == frequency ? 0.0 : (target - frequency) / renderBlockSize;
            const auto gainStep = (amplitude - lastGain) / (float) renderBlockSize;

            for (int k = 0; k < renderBlockSize; ++k)
            {
                const auto expected = (float) (0.1 * kind.wave (phase)) * (lastGain + gainStep * (float) k);
                const auto difference = std::abs ((double) block.getSample (0, k) - (double) expected);
                // A flipped square sample is off by 2 × 0.1 × 0.7 = 0.14 at full gain, far above
                // any rounding error, so 0.01 separates the two. For the square such samples are
                // only counted; for the other kinds they also enter the largest difference and
                // fail the test.
                largest = juce::jmax (largest, kind.flipsAllowed > 0 && difference > 0.01 ? 0.0 : difference);
                flips += difference > 0.01 ? 1 : 0;
                ASSERT_EQ (block.getSample (0, k), block.getSample (1, k));

                // The frequency moves on before the phase does, so the step from this sample to
                // the next already uses the next frequency. The other order would shift the whole
                // glide by one sample.
                if (step != 0.0)
                {
                    frequency += step;
                    increment = frequency / renderRate * juce::MathConstants<double>::twoPi;
                }
                phase += increment;
                if (phase >= juce::MathConstants<double>::twoPi)
                    phase -= juce::MathConstants<double>::twoPi;
            }

            if (step != 0.0)
            {
                // Adding the step many times leaves a rounding error. Setting the exact target
                // removes it and lets the comparison at the next block recognise an unchanged
                // pitch.
                frequency = target;
                increment = target / renderRate * juce::MathConstants<double>::twoPi;
            }
            lastGain = amplitude;
        }

        EXPECT_LE (largest, kind.tolerance);
        EXPECT_LE (flips, kind.flipsAllowed);
    }
}
