#pragma once

#include <functional>

/** How the program's processes end together. The help pages' web view runs in a helper process
    (the program started again with JUCE's "--juce-gtkwebkitfork-child"), which starts WebKit's
    own processes; all of them end with the program, however it ends. The signals by which a
    desktop ends a program (an interrupt, a termination, a hang-up) quit it cleanly, unless the
    program was started with them ignored. And no child process stays behind as a zombie. Linux
    only; elsewhere these do nothing.
*/
namespace ProcessLifetime
{
    /** The helper's argument that JUCE's entry point looks for. */
    constexpr const char* webViewHelperArgument = "--juce-gtkwebkitfork-child";

    /** To be called first in main(). In the web view's helper process: the helper ends when the
        program that started it ends (also when the program is killed or crashes, and at once
        when it has already gone), and it lets go of everything it inherited from the program (the
        audio device's connection among them) but the two sockets the web view talks through. In
        the program itself: nothing. */
    void setUpWebViewHelper (int argc, char* argv[]);

    /** To be called in main() before the framework starts (which sets a handler of its own for
        interrupts): notes which of the three signals below the program was started with
        ignored. `nohup` ignores hang-ups, and a shell ignores interrupts for a job it runs in
        the background; such a signal stays ignored, so that closing the terminal, say, does not
        end the program and lose the user's work. */
    void noteSignalsIgnoredAtStart();

    /** From now on an interrupt (Ctrl+C), a termination (kill, the session ending) or a hang-up
        calls `quit` on the message thread, but for one ignored at start. Should the program
        still run `gracePeriodSeconds` later, or another such signal come meanwhile, the
        signal's own action ends it: it never hangs. Message thread. */
    void quitOnSignals (std::function<void()> quit, unsigned int gracePeriodSeconds = 10);

    /** Gives the three signals back the actions they had at start. Message thread. */
    void stopQuittingOnSignals();

    /** From now on the children that the framework starts and leaves behind are waited for once
        they end, so that none stays as a zombie: every copy of the framework in the program (the
        program's own and each JUCE plug-in's) runs `gsettings` to ask the desktop for its theme,
        and no longer waits for it once it takes 200 ms, as on a busy machine. Message thread. */
    void waitForAbandonedChildren();

    /** Stops that. Message thread. */
    void stopWaitingForAbandonedChildren();
}
