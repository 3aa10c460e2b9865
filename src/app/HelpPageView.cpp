#include "app/HelpPageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

void HelpPageView::pageRequested (const juce::String& url)
{
    currentURL = url;
}

void HelpPageView::loadingStarted (const juce::String& url)
{
    currentURL = url;
    loading = true;
}

void HelpPageView::loadingFinished()
{
    if (! loading)
        return;

    loading = false;
    if (onLoadingFinished != nullptr)
        onLoadingFinished();
}

namespace
{
    /** The title of a page of the program's own, read from its file; empty for anything else. */
    juce::String titleOfPage (const juce::String& url)
    {
        const juce::URL address (url);
        if (! address.isLocalFile())
            return {};

        const auto text = address.getLocalFile().loadFileAsString();
        const auto title = text.fromFirstOccurrenceOf ("<title>", false, true).upToFirstOccurrenceOf ("</title>", false, true);
        return title.replace ("&lt;", "<").replace ("&gt;", ">").replace ("&quot;", "\"").replace ("&amp;", "&").trim();
    }

    /** The web view. Its browser starts when a page is first asked for while the view is shown,
        and is in the view (its window on the screen) only while the view is shown and a page has
        arrived. A new browser first loads "about:blank" by itself; only the end of the page asked
        for (or its failure) ends the loading. */
    class WebHelpPageView final : public HelpPageView
    {
    public:
        WebHelpPageView()
        {
            setOpaque (true);
        }

        ~WebHelpPageView() override
        {
            // A browser on its way to a page is never deleted (its owner waits, or lets it be).
            jassert (! isLoading());
        }

        void goToURL (const juce::String& url) override
        {
            if (browser != nullptr)
            {
                loadingStarted (url);
                browser->goToURL (url);
                return;
            }

            pageRequested (url);
            title = titleOfPage (url);
            repaint();
            startBrowserSoon();
        }

        void visibilityChanged() override
        {
            // JUCE leaves an embedded window mapped when its component is only hidden: out of the
            // view, its window goes off the screen with it.
            if (! isVisible())
            {
                if (browser != nullptr && browser->getParentComponent() == this)
                    removeChildComponent (browser.get());
                return;
            }

            if (browser == nullptr)
                startBrowserSoon();
            else if (pageHasArrived)
                showBrowser();
        }

        void resized() override
        {
            if (browser != nullptr)
                browser->setBounds (getLocalBounds());
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            if (pageHasArrived)
                return;

            auto area = getLocalBounds().reduced (40).withHeight (120);
            g.setColour (juce::Colours::black);
            if (title.isNotEmpty())
            {
                g.setFont (juce::Font (26.0f, juce::Font::bold));
                g.drawFittedText (title, area.removeFromTop (60), juce::Justification::centredBottom, 1);
            }
            g.setColour (juce::Colours::grey);
            g.setFont (juce::Font (18.0f));
            g.drawFittedText (TRANS ("Loading..."), area, juce::Justification::centredTop, 1);
        }

    private:
        struct Browser final : public juce::WebBrowserComponent
        {
            explicit Browser (WebHelpPageView& ownerToTell) : owner (ownerToTell) {}

            void pageFinishedLoading (const juce::String& url) override
            {
                if (url != "about:blank" || owner.getCurrentURL() == "about:blank")
                    owner.pageArrived();
            }

            bool pageLoadHadNetworkError (const juce::String&) override
            {
                owner.pageArrived();
                return true;   // WebKit's own error page says what went wrong
            }

            WebHelpPageView& owner;
        };

        /** The loading state reaches the screen first: the message thread then waits while the
            browser's helper starts. */
        void startBrowserSoon()
        {
            if (browserStartPending || ! isVisible() || getCurrentURL().isEmpty())
                return;

            browserStartPending = true;
            if (auto* peer = getPeer())
                peer->performAnyPendingRepaintsNow();

            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<WebHelpPageView> (this)]
            {
                if (auto* view = safeThis.getComponent())
                    view->startBrowser();
            });
        }

        void startBrowser()
        {
            browserStartPending = false;

            // Hidden meanwhile (the page closed, the program quitting): started when next shown.
            if (browser != nullptr || ! isVisible())
                return;

            browser = std::make_unique<Browser> (*this);
           #if JUCE_LINUX
            // The embedded web page would take the keyboard from the program on a click; the
            // program's keys are to work wherever the user clicked, so it keeps the keyboard.
            for (auto* child : browser->getChildren())
                child->setWantsKeyboardFocus (false);
           #endif

            loadingStarted (getCurrentURL());
            browser->goToURL (getCurrentURL());
        }

        void pageArrived()
        {
            pageHasArrived = true;
            if (isVisible())
                showBrowser();
            loadingFinished();
        }

        void showBrowser()
        {
            if (browser->getParentComponent() != this)
            {
                addAndMakeVisible (*browser);
                browser->setBounds (getLocalBounds());
            }
        }

        std::unique_ptr<Browser> browser;
        juce::String title;
        bool browserStartPending = false, pageHasArrived = false;
    };

    class PlainHelpPageView final : public HelpPageView
    {
    public:
        void goToURL (const juce::String& url) override
        {
            loadingStarted (url);
            repaint();
            loadingFinished();
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.drawFittedText (getCurrentURL(), getLocalBounds().reduced (20), juce::Justification::centred, 4);
        }
    };
}

std::unique_ptr<HelpPageView> createWebHelpPageView()
{
    return std::make_unique<WebHelpPageView>();
}

std::unique_ptr<HelpPageView> createPlainHelpPageView()
{
    return std::make_unique<PlainHelpPageView>();
}
