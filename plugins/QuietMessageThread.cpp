// The wrapper's own message thread class is included as the framework's plug-in wrappers include
// it; it names the X window system, whose declarations come with the framework's headers when
// this is defined before them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "QuietMessageThread.h"

#if JUCE_LINUX || JUCE_BSD

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
/** What the event loop's callback reaches: it may still run on the plug-in's thread while the
    owner goes, so it is shared with that callback and outlives the owner. */
struct Waiter
{
    Waiter() = default;
    ~Waiter()
    {
        for (int fd : { park, wake })
            if (fd >= 0)
                close (fd);
    }

    bool isValid() const noexcept { return park >= 0 && wake >= 0; }

    static void add (int fd)   { const std::uint64_t one = 1; [[maybe_unused]] auto written = write (fd, &one, sizeof (one)); }
    static void empty (int fd) { std::uint64_t count = 0;     [[maybe_unused]] auto read = ::read (fd, &count, sizeof (count)); }

    void arm()      { add (park); }
    void disarm()   { empty (park); }
    void wakeUp()   { add (wake); }

    /** The park descriptor is readable: it was left so for the plug-in's own thread. */
    void parkReady()
    {
        auto* current = juce::Thread::getCurrentThread();
        if (ended || current == nullptr || current != loopThread)
        {
            // A host's thread runs the loop (an editor is open): it must not find this ready.
            disarm();
            return;
        }

        if (! current->threadShouldExit())
            waitForAnyOtherDescriptor();
    }

    void waitForAnyOtherDescriptor()
    {
        std::vector<pollfd> descriptors;
        for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fd != park)
                descriptors.push_back ({ fd, POLLIN, 0 });
        descriptors.push_back ({ wake, POLLIN, 0 });

        while (poll (descriptors.data(), (nfds_t) descriptors.size(), -1) < 0 && errno == EINTR)
        {
        }
        empty (wake);
    }

    const int park = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int wake = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
    juce::Thread* loopThread = nullptr;
    std::atomic<bool> ended { false };
};
} // namespace

struct PluginMessageWait::Impl : private juce::Thread::Listener,
                                 private juce::LinuxEventLoopInternal::Listener
{
    Impl()
    {
        if (! waiter->isValid())
            return;

        waiter->loopThread = &messageThread.get();
        messageThread->addListener (this);
        juce::LinuxEventLoop::registerFdCallback (waiter->park, [w = waiter] (int) { w->parkReady(); });
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);

        // While a host drives the loop for an editor the plug-in's thread is stopped; an editor
        // closing fills the descriptor then.
        if (messageThread->isRunning())
            waiter->arm();
    }

    ~Impl() override
    {
        if (! waiter->isValid())
            return;

        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        juce::LinuxEventLoop::unregisterFdCallback (waiter->park);
        messageThread->removeListener (this);
        waiter->ended = true;
        waiter->wakeUp();
    }

    void ownThreadMayRun()
    {
        if (waiter->isValid())
            waiter->arm();
    }

private:
    /** The thread is told to stop: the host takes the loop over, or the plug-in goes. */
    void exitSignalSent() override
    {
        waiter->disarm();
        waiter->wakeUp();
    }

    /** A descriptor came or went: the wait starts again with the new set. */
    void fdCallbacksChanged() override
    {
        waiter->wakeUp();
    }

    // Held so that the thread, which this listens to, outlives this.
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
};

PluginMessageWait::PluginMessageWait() : impl (std::make_unique<Impl>()) {}
PluginMessageWait::~PluginMessageWait() = default;
void PluginMessageWait::ownThreadMayRun() { impl->ownThreadMayRun(); }

namespace
{
std::recursive_mutex& holdsInTurn()
{
    static std::recursive_mutex holds;
    return holds;
}

/** See scribtoneHoldPluginMessageThread. Its members also keep the framework and the plug-in's
    thread alive while it is held: a hold taken before the first instance of the binary is created
    (or kept after the last one has ended) holds a thread of its own. */
struct MessageThreadHold
{
    MessageThreadHold()
    {
        // While an editor is open, the host already runs the plug-in's messages on its thread,
        // and the plug-in's thread is stopped.
        if (messageThread->isRunning())
        {
            messageThread->stop();
            stopped = true;
        }

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    ~MessageThreadHold()
    {
        if (stopped && ! messageThread->isRunning())
        {
            messageThread->start();   // which becomes the message thread again
            messageWait->ownThreadMayRun();
        }
    }

    const std::lock_guard<std::recursive_mutex> inTurn { holdsInTurn() };
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<PluginMessageWait> messageWait;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    bool stopped = false;
};
} // namespace

void* scribtoneHoldPluginMessageThread()             { return new MessageThreadHold(); }
void scribtoneReleasePluginMessageThread (void* hold) { delete static_cast<MessageThreadHold*> (hold); }

#else

struct PluginMessageWait::Impl {};
PluginMessageWait::PluginMessageWait() = default;
PluginMessageWait::~PluginMessageWait() = default;
void PluginMessageWait::ownThreadMayRun() {}

// Elsewhere a plug-in's messages run on the host's message thread: there is nothing to hold.
void* scribtoneHoldPluginMessageThread()       { return nullptr; }
void scribtoneReleasePluginMessageThread (void*) {}

#endif
