/*
 * Passes XML events from a writer to a Reader through byte chunks that circulate between two
 * queues, spare and filled. The writer takes a spare chunk, fills it and hands it over; the Reader
 * empties it and gives it back. One mutex guards the queues and one condition variable serves both
 * waiting sides. The writer has to call finish, or the Reader waits forever.
 */
#include "document/XmlEventStream.h"

XmlEventStream::XmlEventStream (int chunkCount)
    : boundedChunks (chunkCount)
{
    // Made here, on the building thread, which also frees them.
    for (int i = 0; i < chunkCount; ++i)
        addSpareChunk();
}

void XmlEventStream::addSpareChunk()
{
    chunks.push_back (std::make_unique<Chunk>());
    chunks.back()->grow (chunkSize + chunkSize / 4);
    spare.push_back (chunks.back().get());
}

void XmlEventStream::Chunk::grow (size_t needed)
{
    // Only an event larger than a chunk (a very long text) grows one that is in use.
    const auto newCapacity = std::max (needed, capacity * 2);
    std::unique_ptr<char[]> grown (new char[newCapacity]);   // not zeroed: only written bytes are read
    if (size > 0)
        std::memcpy (grown.get(), data.get(), size);

    data = std::move (grown);
    capacity = newCapacity;
}

XmlEventStream::Chunk& XmlEventStream::takeSpare()
{
    std::unique_lock<std::mutex> l (lock);

    // Without a bound a new chunk is made when none is spare, so the wait below returns at once.
    // With a bound the writer waits here until the Reader gives one back.
    if (boundedChunks == 0 && spare.empty())
        addSpareChunk();

    changed.wait (l, [this] { return ! spare.empty(); });
    writing = spare.front();
    spare.pop_front();
    writing->size = 0;
    return *writing;
}

void XmlEventStream::handOver()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        filled.push_back (writing);
    }

    writing = nullptr;
    changed.notify_all();
}

void XmlEventStream::finish()
{
    {
        const std::lock_guard<std::mutex> l (lock);
        if (writing != nullptr)
            filled.push_back (writing);
        // Set under the same lock that queues the last chunk, so the Reader cannot see the end and
        // miss that chunk.
        ended = true;
    }

    writing = nullptr;
    changed.notify_all();
}

XmlEventStream::Chunk* XmlEventStream::takeFilled()
{
    std::unique_lock<std::mutex> l (lock);
    changed.wait (l, [this] { return ! filled.empty() || ended; });

    // Empty after the wait means ended: null comes only once the queue is drained.
    if (filled.empty())
        return nullptr;

    auto* taken = filled.front();
    filled.pop_front();
    return taken;
}

void XmlEventStream::giveBack (Chunk* chunk)
{
    {
        const std::lock_guard<std::mutex> l (lock);
        spare.push_back (chunk);
    }

    // Wakes all, since writer and Reader wait on the same variable for different conditions.
    changed.notify_all();
}

//==============================================================================
XmlEventStream::Kind XmlEventStream::Reader::nextKind()
{
    for (;;)
    {
        // Chunks change only here, between events, so the number and text of an event must lie in
        // the same chunk as its kind.
        if (current != nullptr && position < current->size)
            return (Kind) current->data[position++];

        if (current != nullptr)
            stream.giveBack (current);

        current = stream.takeFilled();
        position = 0;

        if (current == nullptr)
            return endOfDocument;
    }
}

juce::uint32 XmlEventStream::Reader::readNumber() noexcept
{
    juce::uint32 number = 0;
    // Copied because the number may lie at an unaligned address.
    std::memcpy (&number, current->data.get() + position, sizeof (number));
    position += sizeof (number);
    return number;
}

std::pair<const char*, size_t> XmlEventStream::Reader::readText() noexcept
{
    const auto size = (size_t) readNumber();
    // Points into the chunk without copying; valid only until nextKind or discardRest gives the
    // chunk back.
    const auto* start = current->data.get() + position;
    position += size;
    return { start, size };
}

// Keeps returning chunks until the end, so that a writer waiting for a spare one can run on to
// finish.
void XmlEventStream::Reader::discardRest()
{
    for (;;)
    {
        if (current != nullptr)
            stream.giveBack (current);

        current = stream.takeFilled();

        if (current == nullptr)
            return;
    }
}
