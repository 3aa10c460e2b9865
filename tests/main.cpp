// The test runner's entry point: JUCE's message manager exists for every test, so change
// messages, timers and async calls can be pumped with juce::MessageManager::runDispatchLoopUntil.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>


int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Only when an application factory is set does JUCE install its X error handlers; without
    // them a harmless X error under a bare Xvfb ends the whole runner.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
