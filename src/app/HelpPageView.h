#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the main content shows its help pages in: a component that goes to an address. The
    application shows them in a web view; test programs get a plain stand-in, because a real web
    view starts the running program again as its helper process. Message thread.
*/
class HelpPageView : public juce::Component
{
public:
    ~HelpPageView() override = default;

    /** Shows the page at this address (once it has loaded). */
    virtual void goToURL (const juce::String& url) = 0;

    /** The address asked for last. */
    juce::String getCurrentURL() const { return currentURL; }

protected:
    void setCurrentURL (const juce::String& url) { currentURL = url; }

private:
    juce::String currentURL;
};

using HelpPageViewFactory = std::function<std::unique_ptr<HelpPageView>()>;

/** The page in a WebKitGTK web view, shown by a helper process (WebPageHelper) that starts when
    the view is first shown with an address and ends with the view. Only the application makes
    these: its entry point serves the helper.

    Until the first page has arrived, the view shows the page's title and that it is loading: the
    helper takes a few seconds to start, and the program goes on meanwhile. The web page's own
    window goes off the screen whenever the view is hidden, and never takes the keyboard, so the
    program's keys work while a page is shown. */
std::unique_ptr<HelpPageView> createWebHelpPageView();

/** A stand-in that shows only the page's address; it "loads" at once. */
std::unique_ptr<HelpPageView> createPlainHelpPageView();
