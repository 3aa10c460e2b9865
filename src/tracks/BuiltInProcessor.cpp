/*
 * Packs float parameters into a block and unpacks them by position alone, with no names or count
 * stored, so a caller must pass both state functions the same list in the same order.
 */
#include "tracks/BuiltInProcessor.h"

#include <cmath>
#include <cstring>

void BuiltInProcessor::writeFloatState (juce::MemoryBlock& destination, FloatParameters parameters)
{
    destination.reset();
    juce::MemoryOutputStream stream (destination, false);

    for (auto* parameter : parameters)
        stream.writeFloat (parameter->get());
}

void BuiltInProcessor::readFloatState (const void* data, int sizeInBytes, FloatParameters parameters)
{
    int offset = 0;

    for (auto* parameter : parameters)
    {
        // With 6 bytes and two parameters, the second stops here, since 4 + 4 > 6.
        if (data == nullptr || offset + 4 > sizeInBytes)
            return;

        const auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + offset);
        offset += 4;

        float value;
        std::memcpy (&value, &bits, sizeof (value));

        // The offset has already moved on, so a NaN or infinity skips one parameter and the next
        // still reads its own bytes.
        if (! std::isfinite (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

bool BuiltInProcessor::mainLayoutsMatch (const BusesLayout& layouts)
{
    const auto input = layouts.getMainInputChannelSet();
    return input == layouts.getMainOutputChannelSet() && ! input.isDisabled();
}
