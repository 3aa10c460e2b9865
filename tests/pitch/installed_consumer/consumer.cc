// Feeds half a second of a 220 Hz sine and checks the frame count and the pitches.
#include <pyincpp/PyinCpp.h>

#include <cmath>
#include <cstdio>

int main()
{
    const int rate = 44100;
    std::vector<float> samples (rate / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (double) i / rate);

    PyinCpp tracker (rate, 2048, 512);
    const auto pitches = tracker.feed (samples);

    if (pitches.size() != 40)   // ceil ((22050 - 2048) / 512)
    {
        std::fprintf (stderr, "expected 40 pitches, got %zu\n", pitches.size());
        return 1;
    }

    for (auto pitch : pitches)
    {
        if (std::abs (pitch - 220.0f) > 0.1f)
        {
            std::fprintf (stderr, "pitch %f is not 220 Hz\n", (double) pitch);
            return 1;
        }
    }

    std::printf ("%zu pitches of 220 Hz\n", pitches.size());
    return 0;
}
