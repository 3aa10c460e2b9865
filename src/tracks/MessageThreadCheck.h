#pragma once

#include <juce_events/juce_events.h>

/** The check of the rule "message thread" that class comments give: the caller is the message
    thread, or a thread that holds the message manager's lock and so runs as it would. It fails,
    too, when no message manager exists (a call before the framework is set up or after it has
    gone). Every build keeps it (JUCE_LOG_ASSERTIONS): the test runner fails the test, the
    program writes the failure to stderr. */
#define SCRIBTONE_ASSERT_MESSAGE_THREAD jassert (juce::MessageManager::existsAndIsLockedByCurrentThread())
