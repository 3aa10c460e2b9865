#include "app/HelpPageView.h"
#include "app/ProcessLifetime.h"
#include "app/ScribtoneApp.h"

/** The program itself: as the application object, but its help pages are shown in a real web
    view. JUCE's entry point serves the web view's helper process (the program started again with
    "--juce-gtkwebkitfork-child", see WebPageHelper) before any of this is built. */
class ScribtoneDesktopApp final : public ScribtoneApp
{
public:
    std::unique_ptr<HelpPageView> createHelpPageView() override
    {
        return createWebHelpPageView();
    }
};

JUCE_CREATE_APPLICATION_DEFINE (ScribtoneDesktopApp)

// JUCE's own main() with two steps before it: the web view's helper is tied to the program's
// life before JUCE runs it, and the signals the program was started with ignored are noted
// before JUCE sets handlers of its own.
int main (int argc, char* argv[])
{
    ProcessLifetime::setUpWebViewHelper (argc, argv);
    ProcessLifetime::noteSignalsIgnoredAtStart();

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
