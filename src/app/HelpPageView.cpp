#include "app/HelpPageView.h"

#include <juce_gui_extra/juce_gui_extra.h>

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
    /** The web view. A new web view first loads "about:blank" by itself; only the end of the page
        asked for (or its failure) ends the loading. */
    class WebHelpPageView final : public HelpPageView
    {
    public:
        WebHelpPageView()
        {
            addAndMakeVisible (browser);
        }

        void goToURL (const juce::String& url) override
        {
            loadingStarted (url);
            browser.goToURL (url);
        }

        void resized() override
        {
            browser.setBounds (getLocalBounds());
        }

    private:
        struct Browser final : public juce::WebBrowserComponent
        {
            explicit Browser (WebHelpPageView& ownerToTell) : owner (ownerToTell) {}

            void pageFinishedLoading (const juce::String& url) override
            {
                if (url != "about:blank" || owner.getCurrentURL() == "about:blank")
                    owner.loadingFinished();
            }

            bool pageLoadHadNetworkError (const juce::String&) override
            {
                owner.loadingFinished();
                return true;   // WebKit's own error page says what went wrong
            }

            WebHelpPageView& owner;
        };

        Browser browser { *this };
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
