#pragma once

/** What the surround editor asks of its processor: a test tone on a channel, and whether a
    channel has carried signal recently. */
class ChannelClickListener
{
public:
    virtual ~ChannelClickListener() = default;

    /** Starts the test tone on the channel with that index. */
    virtual void selectTestChannel (int channelIndex) = 0;

    /** True when the channel with that index carried signal recently. */
    virtual bool isChannelSounding (int channelIndex) = 0;
};
