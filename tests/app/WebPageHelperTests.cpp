// The program's side of the web page's helper process, against a stand-in helper that speaks
// through the same sockets: what the helper says arrives in pieces and several at once, its
// questions are answered, and a helper that will not quit is ended and waited for.
#include <gtest/gtest.h>

#include "app/WebPageHelper.h"
#include "support/MessageLoop.h"
#include "support/ProgramRun.h"

#include <poll.h>
#include <sys/socket.h>

namespace
{
/** The helper's ends of the two sockets. */
struct StandInHelper
{
    int reads = -1, writes = -1;   // what the program sends, what it reads
    int programReads = -1, programWrites = -1;

    StandInHelper()
    {
        int toHelper[2], fromHelper[2];
        if (socketpair (AF_UNIX, SOCK_STREAM, 0, toHelper) != 0 || socketpair (AF_UNIX, SOCK_STREAM, 0, fromHelper) != 0)
            return;
        programWrites = toHelper[0];
        reads = toHelper[1];
        programReads = fromHelper[0];
        writes = fromHelper[1];
    }

    ~StandInHelper()
    {
        for (int fd : { reads, writes })
            if (fd >= 0)
                close (fd);
    }

    void write (const void* bytes, size_t size) const { ASSERT_EQ (::write (writes, bytes, size), (ssize_t) size); }

    /** One message as the helper writes it: its length, then its JSON. */
    juce::MemoryBlock message (const juce::String& command, const juce::var& parameters) const
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("cmd", command);
        object->setProperty ("params", parameters);
        const auto json = juce::JSON::toString (juce::var (object));
        const size_t length = json.getNumBytesAsUTF8();
        juce::MemoryBlock bytes (&length, sizeof (length));
        bytes.append (json.toRawUTF8(), length);
        return bytes;
    }

    /** True once the program has sent something; the program sends from its message loop. */
    bool programHasSent() const
    {
        pollfd waiting { reads, POLLIN, 0 };
        return poll (&waiting, 1, 0) > 0;
    }

    /** The next message the program sent, or void when none comes in time. */
    juce::var nextMessage() const
    {
        size_t length = 0;
        if (! readExactly (&length, sizeof (length)) || length > 65536)
            return {};
        juce::HeapBlock<char> json (length);
        if (! readExactly (json.get(), length))
            return {};
        return juce::JSON::parse (juce::String::fromUTF8 (json.get(), (int) length));
    }

private:
    bool readExactly (void* destination, size_t size) const
    {
        struct timeval deadline { 10, 0 };
        setsockopt (reads, SOL_SOCKET, SO_RCVTIMEO, &deadline, sizeof (deadline));
        for (size_t got = 0; got < size;)
        {
            const auto result = read (reads, static_cast<char*> (destination) + got, size - got);
            if (result <= 0)
                return false;
            got += (size_t) result;
        }
        return true;
    }
};

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        result->setProperty (name, value);
    return juce::var (result);
}
} // namespace

TEST (WebPageHelper, ReadsWhatTheHelperSaysInPiecesAndAnswersItsQuestions)
{
    StandInHelper standIn;
    ASSERT_GE (standIn.writes, 0);

    unsigned long windowId = 0;
    juce::StringArray loaded, failed;
    bool gone = false;
    auto helper = std::make_unique<WebPageHelper> (0, standIn.programReads, standIn.programWrites);
    helper->onWindowReady = [&] (unsigned long id) { windowId = id; };
    helper->onPageLoaded = [&] (const juce::String& url) { loaded.add (url); };
    helper->onPageFailed = [&] (const juce::String& error) { failed.add (error); };
    helper->onHelperGone = [&] { gone = true; };

    // The page is asked for before the helper is up.
    helper->goToURL ("file:///help/manual.html");
    const auto asked = standIn.nextMessage();
    EXPECT_EQ (asked["cmd"].toString(), "goToURL");
    EXPECT_EQ (asked["params"]["url"].toString(), "file:///help/manual.html");

    // The window's id in two pieces, then one message split across writes.
    const unsigned long id = 0x3a00007;
    const auto* idBytes = reinterpret_cast<const char*> (&id);
    standIn.write (idBytes, 3);
    pumpMessages (20);
    EXPECT_EQ (windowId, 0u) << "not before the whole id has come";
    standIn.write (idBytes + 3, sizeof (id) - 3);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return windowId == id; }));

    const juce::int64 decision = 0x55d0c0ffee10;   // the helper's own pointer, as it sends it
    const auto question = standIn.message ("pageAboutToLoad", object ({ { "url", "file:///help/manual.html" }, { "decision_id", decision } }));
    standIn.write (question.getData(), 5);
    pumpMessages (20);
    standIn.write (static_cast<const char*> (question.getData()) + 5, question.getSize() - 5);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return standIn.programHasSent(); }));
    const auto answer = standIn.nextMessage();
    EXPECT_EQ (answer["cmd"].toString(), "decision");
    EXPECT_EQ ((juce::int64) answer["params"]["decision_id"], decision);
    EXPECT_TRUE ((bool) answer["params"]["allow"]);

    // Several messages in one write.
    juce::MemoryBlock several;
    for (const auto& next : { standIn.message ("pageFinishedLoading", object ({ { "url", "about:blank" } })),
                              standIn.message ("pageFinishedLoading", object ({ { "url", "file:///help/manual.html" } })),
                              standIn.message ("pageLoadHadNetworkError", object ({ { "error", "Cannot reach the page" } })) })
        several.append (next.getData(), next.getSize());
    standIn.write (several.getData(), several.getSize());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return failed.size() == 1; }));
    EXPECT_EQ (loaded, juce::StringArray ({ "about:blank", "file:///help/manual.html" }));
    EXPECT_EQ (failed, juce::StringArray ({ "Cannot reach the page" }));
    EXPECT_FALSE (gone);

    // A helper that crashes closes its end.
    close (std::exchange (standIn.writes, -1));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return gone; }));

    // Let go, the helper is told to quit.
    helper.reset();
    EXPECT_EQ (standIn.nextMessage()["cmd"].toString(), "quit");
}

TEST (WebPageHelper, AHelperThatDoesNotQuitWhenToldIsEndedAndWaitedFor)
{
    // A helper stuck somewhere: it takes nothing from its socket and ignores a termination.
    StandInHelper standIn;
    ASSERT_GE (standIn.writes, 0);
    const auto stuck = fork();
    if (stuck == 0)
    {
        signal (SIGTERM, SIG_IGN);
        for (;;)
            pause();
    }
    ASSERT_GT (stuck, 0);

    auto helper = std::make_unique<WebPageHelper> ((int) stuck, standIn.programReads, standIn.programWrites);
    helper.reset();

    // Ended, and waited for: no process by that id is left, not even a zombie.
    EXPECT_TRUE (waitUntil (30000, [&] { return processStateAndParent (stuck).first == 0; }));
    if (processStateAndParent (stuck).first != 0)
    {
        kill (stuck, SIGKILL);
        waitpid (stuck, nullptr, 0);
    }
}
