#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The process that shows a web page for the help view: this program started again with the
    framework's web-view argument, which JUCE's entry point runs as a WebKitGTK page in a window
    of its own, for the view to embed. This is the program's side of the sockets to it.

    The program has its own side because the framework's (JUCE 7.0.5's Linux web browser
    component) reads its helper in a thread that polls without ever waiting: a core stays busy
    for as long as the browser exists. Deleted while the page sends something, it waits for that
    thread while the thread waits for the message thread, for ever; and it loads GTK and WebKit
    into the program, which the framework unloads at shutdown under threads of theirs. Here the
    message thread reads the socket when the event loop says there is something to read: nothing
    runs while the page is at rest, the helper can be let go at any time, and GTK and WebKit stay
    in the helper.

    Message thread. Linux only; elsewhere start() gives null.
*/
class WebPageHelper
{
public:
    /** Starts the helper process; null when it could not be started. */
    static std::unique_ptr<WebPageHelper> start();

    /** Takes over a helper that runs as `processId` and talks through two sockets: it reads
        `toHelper`'s other end and writes `fromHelper`'s. Both are closed once the helper has gone.
        (The tests give a stand-in here.) */
    WebPageHelper (int processId, int fromHelper, int toHelper);

    /** Asks the helper to quit, and ends it should it not quit within a few seconds; it is waited
        for on a thread of its own, so that no process is left behind as a zombie and the message
        thread never waits for it. */
    ~WebPageHelper();

    /** Asks the page to load an address. Sent at once: the helper reads it once it is up. */
    void goToURL (const juce::String& url);

    /** The helper's window is ready to be embedded: its X11 id. */
    std::function<void (unsigned long windowId)> onWindowReady;

    /** The page at this address has loaded (also the blank page the helper loads by itself first). */
    std::function<void (const juce::String& url)> onPageLoaded;

    /** The page could not be loaded: why. */
    std::function<void (const juce::String& error)> onPageFailed;

    /** The helper has gone before it was asked to quit (it crashed, or could not start WebKit). */
    std::function<void()> onHelperGone;

    int getProcessId() const noexcept { return processId; }

private:
    void readWhatArrived();
    void handleMessage (const juce::var& message);
    void send (const juce::String& command, const juce::var& parameters);
    void stopListening();

    int processId, fromHelper, toHelper;
    juce::MemoryBlock unread;
    bool windowKnown = false, listening = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebPageHelper)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebPageHelper)
};
