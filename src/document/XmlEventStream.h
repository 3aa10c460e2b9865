#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

/** The events of one XML document, handed from the thread that parses it to the thread that
    builds its elements, so that the two run at once.

    The events travel in chunks taken from a pool of `chunkCount`: a parse that runs that far ahead
    of the building waits for a chunk to come back. With a `chunkCount` of 0 the pool grows
    instead, and one thread can record the whole document before it builds it.

    Each event is written whole into one chunk: a kind byte, then its numbers and texts. Texts are
    copied, since expat's own buffers are reused as soon as its handler returns.
*/
class XmlEventStream
{
    struct Chunk;

public:
    enum Kind : char
    {
        nameDefinition = 1,   // id, text: the name every later use of the id means
        elementStart,         // name id, attribute count, then (name id, value text) for each
        treeStart,            // as elementStart, for an element wanted as a tree
        elementEnd,
        text,                 // text: a run of character data, or part of one
        textBoundary,         // a comment or processing instruction: the text before it ends
        endOfDocument
    };

    explicit XmlEventStream (int chunkCount);

    //==============================================================================
    /** The parsing side: events are appended to the current chunk, which is handed over once it
        is full enough or the document ends. */
    void writeKind (Kind kind)                     { append (&kind, 1); }
    void writeNumber (juce::uint32 number)         { append (&number, sizeof (number)); }
    void writeText (const char* data, size_t size) { writeNumber ((juce::uint32) size); append (data, size); }

    /** Ends an event: a full chunk goes to the building side. */
    void endEvent()                                { if (writing != nullptr && writing->size >= chunkSize) handOver(); }

    /** Ends the stream, with the chunk being written. */
    void finish();

    //==============================================================================
    /** The building side: reads events in the order they were written. */
    class Reader
    {
    public:
        explicit Reader (XmlEventStream& s) : stream (s) {}

        /** The next event's kind; endOfDocument once the stream has ended and been read. */
        Kind nextKind();
        juce::uint32 readNumber() noexcept;
        std::pair<const char*, size_t> readText() noexcept;

        /** Lets the rest go unread, until the stream ends: a parse waiting for a chunk then
            finishes. */
        void discardRest();

    private:
        XmlEventStream& stream;
        Chunk* current = nullptr;
        size_t position = 0;
    };

private:
    static constexpr size_t chunkSize = 1 << 17;

    /** Bytes written by one thread, then read by the other. */
    struct Chunk
    {
        std::unique_ptr<char[]> data;
        size_t size = 0, capacity = 0;

        void grow (size_t needed);
    };

    void append (const void* bytes, size_t count)
    {
        auto& chunk = writing != nullptr ? *writing : takeSpare();
        if (chunk.size + count > chunk.capacity)
            chunk.grow (chunk.size + count);

        std::memcpy (chunk.data.get() + chunk.size, bytes, count);
        chunk.size += count;
    }

    void addSpareChunk();
    Chunk& takeSpare();
    void handOver();
    Chunk* takeFilled();
    void giveBack (Chunk* chunk);

    const int boundedChunks;
    std::vector<std::unique_ptr<Chunk>> chunks;
    Chunk* writing = nullptr;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<Chunk*> filled, spare;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (XmlEventStream)
};
