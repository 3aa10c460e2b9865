/*
 * Builds a row of buttons from the processor's output layout and recolours them from a timer. A
 * tick that finds the suspended flag changed calls refreshLayout, which rebuilds the row if the
 * layout differs from the one shown; ticks while the processor runs then update the colours.
 * Clicks and colours both reach the processor through a dynamic_cast to ChannelClickListener, so
 * with a processor of another type the buttons appear but stay inert.
 */
#include "tracks/SurroundEditor.h"

#include "tracks/ChannelClickListener.h"

SurroundEditor::SurroundEditor (juce::AudioProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    layoutTitleLabel.setJustificationType (juce::Justification::centred);
    // Visible from the start because a disabled layout equals the initial shownLayout:
    // refreshLayout then skips the branch that would show it.
    addAndMakeVisible (noChannelsLabel);
    addAndMakeVisible (layoutTitleLabel);
    setSize (600, 100);

    // Differs from the processor's state, so that the first tick builds the buttons.
    lastSuspended = ! processor.isSuspended();
    // Called by hand so that the buttons exist at once and not half a second later.
    timerCallback();
    startTimer (500);
}

SurroundEditor::~SurroundEditor()
{
    stopTimer();
}

void SurroundEditor::refreshLayout()
{
    auto* outputBus = processor.getBus (false, 0);
    const auto layout = outputBus != nullptr ? outputBus->getCurrentLayout() : juce::AudioChannelSet::disabled();

    if (layout != shownLayout)
    {
        shownLayout = layout;
        layoutTitleLabel.setText (layout.getDescription(), juce::dontSendNotification);
        channelButtons.clear();
        soundingFlags.resize (layout.size());

        if (layout.isDisabled())
        {
            noChannelsLabel.setVisible (true);
        }
        else
        {
            for (int i = 0; i < layout.size(); ++i)
            {
                const auto speaker = juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (i));
                // The button's position in channelButtons is the channel index that clicks and
                // colours use, so the order of the layout must be kept.
                auto* button = channelButtons.add (new juce::TextButton (speaker, speaker));
                button->setButtonText (speaker);

                button->onClick = [this, button]
                {
                    if (auto* listener = dynamic_cast<ChannelClickListener*> (&processor))
                        listener->selectTestChannel (channelButtons.indexOf (button));
                };

                addAndMakeVisible (button);
            }

            noChannelsLabel.setVisible (false);
            // The editor's own size has not changed, so nothing else would give the new buttons
            // their bounds.
            resized();
        }
    }

    // Flags left from the former layout may already match, while new buttons have no colour of
    // their own yet: hence the forced recolouring.
    refreshSoundingFlags (true);
}

void SurroundEditor::timerCallback()
{
    if (processor.isSuspended() != lastSuspended)
    {
        lastSuspended = processor.isSuspended();
        refreshLayout();
    }

    if (! lastSuspended)
        refreshSoundingFlags (false);
}

void SurroundEditor::refreshSoundingFlags (bool recolourAll)
{
    auto* listener = dynamic_cast<ChannelClickListener*> (&processor);

    if (listener == nullptr)
        return;

    for (int i = 0; i < soundingFlags.size() && i < channelButtons.size(); ++i)
    {
        const auto sounding = listener->isChannelSounding (i);

        if (sounding == soundingFlags[i] && ! recolourAll)
            continue;

        soundingFlags.set (i, sounding);
        channelButtons[i]->setColour (juce::TextButton::buttonColourId,
                                      getLookAndFeel().findColour (sounding ? juce::Slider::thumbColourId
                                                                       : juce::Slider::trackColourId));
        channelButtons[i]->repaint();
    }
}

void SurroundEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void SurroundEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto titleHeight = juce::jmin (16, h);

    layoutTitleLabel.setBounds (0, h - titleHeight, w, titleHeight);
    noChannelsLabel.setBounds (0, 0, w, h - titleHeight);

    if (channelButtons.isEmpty())
        return;

    // Whole pixels: 6 buttons in a width of 600 get 100 each, 7 get 85 and leave 5 pixels free at
    // the right.
    const auto buttonWidth = w / channelButtons.size();
    auto x = 0;

    for (auto* button : channelButtons)
    {
        const auto width = juce::jmin (w - x, buttonWidth);
        button->setBounds (x, 0, width, h - titleHeight);
        x += width;
    }
}
