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
    void loadingStarted (const juce::String& url);
    void loadingFinished();

private:
    juce::String currentURL;
    bool loading = false;
};

using HelpPageViewFactory = std::function<std::unique_ptr<HelpPageView>()>;

/** The page in a WebKitGTK web view. Only the application makes these: its entry point serves
    the web view's helper process. */
std::unique_ptr<HelpPageView> createWebHelpPageView();

/** A stand-in that shows only the page's address; it "loads" at once. */
std::unique_ptr<HelpPageView> createPlainHelpPageView();
