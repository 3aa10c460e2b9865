#include "app/HelpPageView.h"
#include "app/ScribtoneApp.h"

/** The program itself: as the application object, but its help pages are shown in a real web
    view. JUCE's entry point serves the web view's helper process (the program started again with
    "--juce-gtkwebkitfork-child") before any of this is built. */
class ScribtoneDesktopApp final : public ScribtoneApp
{
public:
    std::unique_ptr<HelpPageView> createHelpPageView() override
    {
        return createWebHelpPageView();
    }
};

START_JUCE_APPLICATION (ScribtoneDesktopApp)
