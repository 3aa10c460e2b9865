// pyincpp-track: prints one pitch per analysis frame of a WAV file, so the tracker can be
// compared with another by hand.
//
//   pyincpp-track file.wav [blockSize [stepSize]]     (defaults 2048 and 512)
//
// Each line is "time<TAB>pitch": the time in seconds is the frame start plus a quarter block,
// where the frame's estimate belongs; the pitch is in Hz, -1 for a frame without one.

#include "pitch/PyinCpp.h"
#include "pitch/tools/WavFileReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
    bool parseSize (const char* text, int& value)
    {
        char* end = nullptr;
        errno = 0;
        const auto parsed = std::strtol (text, &end, 10);

        if (errno != 0 || end == text || *end != '\0' || parsed < 1 || parsed > (1 << 24))
            return false;

        value = (int) parsed;
        return true;
    }
}

int main (int argc, char** argv)
{
    int blockSize = 2048, stepSize = 512;

    if (argc < 2 || argc > 4
         || (argc > 2 && ! parseSize (argv[2], blockSize))
         || (argc > 3 && ! parseSize (argv[3], stepSize)))
    {
        std::fprintf (stderr, "usage: %s file.wav [blockSize [stepSize]]\n", argv[0]);
        return 2;
    }

    WavFileReader reader;

    if (! reader.open (argv[1]))
    {
        std::fprintf (stderr, "%s: %s\n", argv[1], reader.getError().c_str());
        return 1;
    }

    try
    {
        PyinCpp tracker (reader.getSampleRate(), blockSize, stepSize);
        const auto step = (double) std::min (stepSize, blockSize) / reader.getSampleRate();
        const auto offset = (double) (blockSize / 4) / reader.getSampleRate();
        size_t frame = 0;
        std::vector<float> chunk;

        std::printf ("# %s: %d Hz, block %d, step %d\n# time (s)\tpitch (Hz)\n",
                     argv[1], reader.getSampleRate(), blockSize, stepSize);

        while (reader.readMono (chunk, 1 << 16) > 0)
            for (auto pitch : tracker.feed (chunk))
                std::printf ("%.6f\t%.3f\n", (double) frame++ * step + offset, (double) pitch);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }

    return 0;
}
