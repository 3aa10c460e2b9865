#pragma once

#include "document/Gesture.h"

#include <atomic>
#include <thread>
#include <vector>

/** Reads the stored values of many gesture trees (Gesture::StoredValues) on a thread of its
    own, ahead of the caller, who makes the gestures in order and takes each one's values with
    `take`. Opening a document of thousands of gestures then spends that reading beside the
    making of the components rather than before it.

    While it runs, only the caller may change a tree, and only one it has taken. A tree the
    thread has not reached yet is read by the caller itself; few trees are read without a thread.
*/
class GestureReadAhead
{
public:
    explicit GestureReadAhead (std::vector<juce::ValueTree> gestureTrees);

    /** Stops the thread and waits for it. */
    ~GestureReadAhead();

    size_t size() const noexcept { return trees.size(); }

    const juce::ValueTree& tree (size_t index) const { return trees[index]; }

    /** The values of tree `index`, as they stood when it was read (each is meant to be taken
        once: a second time reads the tree again, here). */
    Gesture::StoredValues take (size_t index);

    /** Below this many trees, starting a thread costs more than it saves. */
    static constexpr size_t fewestForAThread = 64;

private:
    enum State : int { unread, reading, read, taken };

    void readAhead();

    const std::vector<juce::ValueTree> trees;
    std::vector<Gesture::StoredValues> values;
    std::unique_ptr<std::atomic<int>[]> states;
    std::atomic<bool> stopping { false };
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (GestureReadAhead)
};
