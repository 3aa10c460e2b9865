// Races that ThreadSanitizer reports inside the framework, not in this program, for the runs of
// the render-thread stress tests under it (scripts/test).
//
// Every change of an AudioProcessorGraph's nodes or connections makes the framework (JUCE 7.0.5)
// hand each audio input and output node its parent graph again, on the message thread, while the
// render thread may be processing that node with the pointer it already holds: the same value is
// written over itself. No change of a track's chain during playback can avoid it.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "race:juce::AudioProcessorGraph::AudioGraphIOProcessor::setParentGraph\n";
}
#endif
