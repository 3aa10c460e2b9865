#include "app/WebPageHelper.h"

#include "app/ProcessLifetime.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <cerrno>
 #include <csignal>
 #include <cstring>
 #include <fcntl.h>
 #include <string>
 #include <system_error>
 #include <sys/socket.h>
 #include <sys/wait.h>
 #include <thread>
 #include <unistd.h>

namespace
{
    /** What the helper says of itself is a window id, then messages: each a length and that
        many bytes of JSON, {"cmd": name, "params": value}. What it is told has the same form. */
    constexpr size_t lengthSize = sizeof (size_t);
    constexpr size_t longestMessage = 1 << 24;

    /** True once the helper has ended and been waited for (or is no child of this program). */
    bool reapedWithin (pid_t processId, int milliseconds)
    {
        constexpr int step = 20;
        for (int waited = 0;; waited += step)
        {
            const auto result = waitpid (processId, nullptr, WNOHANG);
            if (result == processId || (result < 0 && errno == ECHILD))
                return true;
            if (waited >= milliseconds)
                return false;
            usleep (step * 1000);
        }
    }

    /** The helper quits when told; one that does not within the deadline (stuck, or the
        machine too busy) is ended. Its sockets stay open until it has gone: the helper's reader
        would spin on a socket closed under it. */
    void waitForTheHelperToEnd (pid_t processId, int fromHelper, int toHelper)
    {
        if (processId > 0 && ! reapedWithin (processId, 5000))
        {
            kill (processId, SIGTERM);
            if (! reapedWithin (processId, 2000))
            {
                kill (processId, SIGKILL);
                reapedWithin (processId, 2000);
            }
        }

        close (fromHelper);
        close (toHelper);
    }
}

std::unique_ptr<WebPageHelper> WebPageHelper::start()
{
    int toHelper[2], fromHelper[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, toHelper) != 0)
        return {};

    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fromHelper) != 0)
    {
        close (toHelper[0]);
        close (toHelper[1]);
        return {};
    }

    // Everything the helper is given is made before fork: between fork and exec a child of a
    // threaded program may only make async-signal-safe calls.
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto input = std::to_string (toHelper[1]), output = std::to_string (fromHelper[1]);
    const char* arguments[] = { executable.c_str(), ProcessLifetime::webViewHelperArgument, input.c_str(), output.c_str(), nullptr };

    const auto processId = fork();
    if (processId == 0)
    {
        // The helper's own ends stay open across exec; the program's other files do not. The
        // running executable is started again even if its file has since been replaced.
        fcntl (toHelper[1], F_SETFD, 0);
        fcntl (fromHelper[1], F_SETFD, 0);
        execv ("/proc/self/exe", const_cast<char* const*> (arguments));
        _exit (127);
    }

    close (toHelper[1]);
    close (fromHelper[1]);

    if (processId < 0)
    {
        close (toHelper[0]);
        close (fromHelper[0]);
        return {};
    }

    return std::make_unique<WebPageHelper> ((int) processId, fromHelper[0], toHelper[0]);
}

WebPageHelper::WebPageHelper (int id, int from, int to)
    : processId (id), fromHelper (from), toHelper (to)
{
    fcntl (fromHelper, F_SETFL, fcntl (fromHelper, F_GETFL) | O_NONBLOCK);

    // The event loop may still call this back once in the round in which the helper goes.
    juce::LinuxEventLoop::registerFdCallback (fromHelper, [self = juce::WeakReference<WebPageHelper> (this)] (int)
    {
        if (auto* helper = self.get())
            helper->readWhatArrived();
    });
    listening = true;
}

WebPageHelper::~WebPageHelper()
{
    stopListening();
    send ("quit", {});

    try
    {
        std::thread (waitForTheHelperToEnd, (pid_t) processId, fromHelper, toHelper).detach();
    }
    catch (const std::system_error&)
    {
        waitForTheHelperToEnd ((pid_t) processId, fromHelper, toHelper);
    }
}

void WebPageHelper::stopListening()
{
    if (std::exchange (listening, false))
        juce::LinuxEventLoop::unregisterFdCallback (fromHelper);
}

void WebPageHelper::goToURL (const juce::String& url)
{
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("url", url);
    send ("goToURL", juce::var (parameters));
}

void WebPageHelper::send (const juce::String& command, const juce::var& parameters)
{
    auto* message = new juce::DynamicObject();
    message->setProperty ("cmd", command);
    if (! parameters.isVoid())
        message->setProperty ("params", parameters);

    const auto json = juce::JSON::toString (juce::var (message), true);
    const auto length = json.getNumBytesAsUTF8();

    juce::MemoryBlock bytes (&length, lengthSize);
    bytes.append (json.toRawUTF8(), length);

    // A helper that has gone takes nothing, and ends nothing: no SIGPIPE.
    for (size_t sent = 0; sent < bytes.getSize();)
    {
        const auto result = ::send (toHelper, static_cast<const char*> (bytes.getData()) + sent, bytes.getSize() - sent, MSG_NOSIGNAL);
        if (result > 0)
            sent += (size_t) result;
        else if (result < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

void WebPageHelper::readWhatArrived()
{
    bool ended = false;
    for (;;)
    {
        char buffer[4096];
        const auto result = read (fromHelper, buffer, sizeof (buffer));
        if (result > 0)
            unread.append (buffer, (size_t) result);
        else if (result < 0 && errno == EINTR)
            continue;
        else
        {
            ended = result == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }

    // A callback may delete this helper: nothing of it is touched once one has.
    const juce::WeakReference<WebPageHelper> stillHere (this);
    size_t used = 0;
    const auto available = [&] { return unread.getSize() - used; };
    const auto* bytes = static_cast<const char*> (unread.getData());

    if (! windowKnown && available() >= sizeof (unsigned long))
    {
        unsigned long windowId = 0;
        std::memcpy (&windowId, bytes, sizeof (windowId));
        used += sizeof (windowId);
        windowKnown = true;

        if (windowId != 0 && onWindowReady != nullptr)
            onWindowReady (windowId);
        if (stillHere == nullptr)
            return;
    }

    while (windowKnown && available() >= lengthSize)
    {
        size_t length = 0;
        std::memcpy (&length, bytes + used, lengthSize);
        if (length > longestMessage)
        {
            ended = true;   // not the helper's speech: nothing more of it can be read
            break;
        }
        if (available() < lengthSize + length)
            break;

        const auto message = juce::JSON::parse (juce::String::fromUTF8 (bytes + used + lengthSize, (int) length));
        used += lengthSize + length;

        handleMessage (message);
        if (stillHere == nullptr)
            return;
    }

    unread.removeSection (0, used);

    if (ended)
    {
        stopListening();
        if (onHelperGone != nullptr)
            onHelperGone();
    }
}

void WebPageHelper::handleMessage (const juce::var& message)
{
    const auto command = message.getProperty ("cmd", {}).toString();
    const auto parameters = message.getProperty ("params", {});

    if (command == "pageAboutToLoad")
    {
        // The helper holds every navigation until it hears whether to follow it: the help pages'
        // links are followed.
        const auto decision = parameters.getProperty ("decision_id", 0);
        if ((juce::int64) decision != 0)
        {
            auto* answer = new juce::DynamicObject();
            answer->setProperty ("decision_id", decision);
            answer->setProperty ("allow", true);
            send ("decision", juce::var (answer));
        }
    }
    else if (command == "pageFinishedLoading")
    {
        if (onPageLoaded != nullptr)
            onPageLoaded (parameters.getProperty ("url", {}).toString());
    }
    else if (command == "pageLoadHadNetworkError")
    {
        if (onPageFailed != nullptr)
            onPageFailed (parameters.getProperty ("error", {}).toString());
    }
}

#else

std::unique_ptr<WebPageHelper> WebPageHelper::start() { return {}; }
WebPageHelper::WebPageHelper (int id, int from, int to) : processId (id), fromHelper (from), toHelper (to) {}
WebPageHelper::~WebPageHelper() = default;
void WebPageHelper::stopListening() {}
void WebPageHelper::goToURL (const juce::String&) {}
void WebPageHelper::send (const juce::String&, const juce::var&) {}
void WebPageHelper::readWhatArrived() {}
void WebPageHelper::handleMessage (const juce::var&) {}

#endif
