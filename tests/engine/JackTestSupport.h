#pragma once

#include <juce_core/juce_core.h>

#include <jack/jack.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

/** A JACK server of the test's own (the dummy driver, 48 kHz, blocks of 512): a real, paced audio
    device with no sound card, where the only clients are the test's, so that tests running at
    the same time never reach each other's ports. It waits for every client each cycle: a busy
    machine makes it late, but no client misses a block. While it exists, the JACK clients of this
    process, and of the programs it starts, open on it.
*/
class PrivateJackServer
{
public:
    PrivateJackServer()
    {
        if (! isInstalled())
            return;

        name = "scribtone_" + std::to_string (getpid()) + "_" + std::to_string (++instances());
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

        pid = fork();
        if (pid == 0)
        {
            const int nullFd = open ("/dev/null", O_WRONLY);
            dup2 (nullFd, STDOUT_FILENO);
            dup2 (nullFd, STDERR_FILENO);
            // Synchronous, with a long client timeout: on a busy machine every client is waited
            // for each cycle, so the server runs late rather than dropping a client's cycle.
            execl ("/usr/bin/jackd", "jackd", "--no-realtime", "--sync", "-t", "10000", "-n", name.c_str(), "-d", "dummy",
                   "-r", "48000", "-p", "512", static_cast<char*> (nullptr));
            _exit (127);
        }

        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);

        // Running once a client can open on it.
        // (A busy machine may take many seconds to start it.)
        for (int attempt = 0; attempt < 600 && ! running; ++attempt)
        {
            jack_status_t status {};
            if (auto* probe = jack_client_open ("scribtone_probe", JackNoStartServer, &status))
            {
                jack_client_close (probe);
                running = true;
            }
            else
            {
                juce::Thread::sleep (100);
            }
        }
    }

    ~PrivateJackServer()
    {
        unsetenv ("JACK_DEFAULT_SERVER");
        if (pid > 0)
        {
            // A server whose client was killed in the middle of a cycle may never finish its own
            // shutdown: it is given some seconds, then killed.
            kill (pid, SIGTERM);
            bool ended = false;
            for (int waited = 0; waited < 5000 && ! ended; waited += 20)
            {
                ended = waitpid (pid, nullptr, WNOHANG) == pid;
                if (! ended)
                    juce::Thread::sleep (20);
            }
            if (! ended)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }
    }

    static bool isInstalled() { return juce::File ("/usr/bin/jackd").existsAsFile(); }
    bool isRunning() const noexcept { return running; }
    const std::string& getName() const noexcept { return name; }

private:
    static int& instances() { static int count = 0; return count; }

    std::string name;
    pid_t pid = -1;
    bool running = false;
};

/** A second JACK client that plays a known tone into another client's input: silence until
    `playTone` is called, then exactly `toneFrames` frames of a sine, then silence again. */
class JackToneClient
{
public:
    JackToneClient (double frequencyHz, float amplitude, int toneFrames)
        : frequency (frequencyHz), level (amplitude), framesOfTone (toneFrames)
    {
        jack_status_t status {};
        client = jack_client_open ("scribtone_tone", JackNoStartServer, &status);
        if (client == nullptr)
            return;

        port = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        rate = jack_get_sample_rate (client);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~JackToneClient()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const noexcept { return client != nullptr && port != nullptr; }
    double getSampleRate() const noexcept { return rate; }

    /** Connects the tone to every input port whose name matches `pattern` (a regular
        expression, e.g. "Scribtone3[^:]*:in_1": a client that reopens quickly may come back with a
        suffix to its name); true when one is connected, or was already. */
    bool connectTo (const char* pattern)
    {
        const char** ports = jack_get_ports (client, pattern, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        if (ports == nullptr)
            return false;

        bool connected = false;
        for (auto** name = ports; *name != nullptr; ++name)
        {
            const auto result = jack_connect (client, jack_port_name (port), *name);
            connected = connected || result == 0 || result == EEXIST;
        }

        jack_free (ports);
        return connected;
    }

    void playTone() noexcept { start = true; }
    bool hasPlayedTone() const noexcept { return played.load() >= framesOfTone; }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        auto& tone = *static_cast<JackToneClient*> (self);
        auto* out = static_cast<float*> (jack_port_get_buffer (tone.port, frames));

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto done = tone.played.load (std::memory_order_relaxed);
            if (tone.start && done < tone.framesOfTone)
            {
                out[i] = tone.level * (float) std::sin (juce::MathConstants<double>::twoPi * tone.frequency * (double) done / tone.rate);
                tone.played.store (done + 1, std::memory_order_relaxed);
            }
            else
            {
                out[i] = 0.0f;
            }
        }

        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    double rate = 48000.0;
    const double frequency;
    const float level;
    const int framesOfTone;
    std::atomic<bool> start { false };
    std::atomic<int> played { 0 };
};

/** The frequency of a steady tone in `samples`, from its upward zero crossings (interpolated). */
inline double toneFrequency (const float* samples, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const auto at = (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }

    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

/** The RMS level of `count` samples. */
inline double rmsLevel (const float* samples, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}
