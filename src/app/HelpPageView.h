#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What the main content shows its help pages in: a component that goes to an address and says
    when the page has arrived. The application shows them in a web view; test programs get a plain
    stand-in, because a real web view starts the running program again as its helper process.

    A real web view must never be deleted while a page is on its way (JUCE 7.0.5 then waits forever
    for its own helper thread): the owner asks isLoading() first and waits for onLoadingFinished.
    Message thread.
*/
class HelpPageView : public juce::Component
{
public:
    ~HelpPageView() override = default;

    /** Starts loading a page; isLoading() is true until it has arrived or failed. */
    virtual void goToURL (const juce::String& url) = 0;

    /** The address asked for last. */
    juce::String getCurrentURL() const { return currentURL; }

    bool isLoading() const noexcept { return loading; }

    /** Called on the message thread once the page asked for has loaded or failed to load. */
    std::function<void()> onLoadingFinished;

protected:
    /** A page is asked for but not yet on its way: there is nothing to wait for. */
    void pageRequested (const juce::String& url);
    void loadingStarted (const juce::String& url);
    void loadingFinished();

private:
    juce::String currentURL;
    bool loading = false;
};

using HelpPageViewFactory = std::function<std::unique_ptr<HelpPageView>()>;

/** The page in a WebKitGTK web view. Only the application makes these: its entry point serves
    the web view's helper process.

    Until the first page has arrived, the view shows the page's title and that it is loading: the
    web view's helper takes a few seconds to start, during which the program waits for it. The
    web page's own window goes off the screen whenever the view is hidden, and never takes the
    keyboard, so the program's keys work while a page is shown. */
std::unique_ptr<HelpPageView> createWebHelpPageView();

/** A stand-in that shows only the page's address; it "loads" at once. */
std::unique_ptr<HelpPageView> createPlainHelpPageView();
