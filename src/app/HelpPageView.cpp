#include "app/HelpPageView.h"

#include "app/WebPageHelper.h"

#include <juce_gui_extra/juce_gui_extra.h>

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

    /** The web view. Its helper starts when a page is first asked for while the view is shown,
        and ends with the view. The helper's window is in the view while the view is shown, on
        the screen once a page has arrived. A new helper first loads "about:blank" by itself:
        only the end of the page asked for (or its failure, which WebKit's own error page then
        tells) counts. */
    class WebHelpPageView final : public HelpPageView
    {
    public:
        WebHelpPageView()
        {
            setOpaque (true);
        }

        ~WebHelpPageView() override
        {
            // The window goes back to the helper before the helper is told to quit.
            page.reset();
        }

        void goToURL (const juce::String& url) override
        {
            setCurrentURL (url);
            title = titleOfPage (url);
            repaint();

            if (helper != nullptr)
                helper->goToURL (url);
            else
                startHelper();
        }

        void visibilityChanged() override
        {
            if (helper == nullptr)
                startHelper();
            placePage();
        }

        void resized() override
        {
            placePage();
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
            if (helperFailed)
                return;

            g.setColour (juce::Colours::grey);
            g.setFont (juce::Font (18.0f));
            g.drawFittedText (TRANS ("Loading..."), area, juce::Justification::centredTop, 1);
        }

    private:
        void startHelper()
        {
            if (helper != nullptr || helperFailed || ! isVisible() || getCurrentURL().isEmpty())
                return;

            helper = WebPageHelper::start();
            if (helper == nullptr)
            {
                helperLost();
                return;
            }

            helper->onWindowReady = [this] (unsigned long windowId) { embed (windowId); };
            helper->onPageLoaded = [this] (const juce::String& url)
            {
                if (url != "about:blank" || getCurrentURL() == "about:blank")
                    pageArrived();
            };
            helper->onPageFailed = [this] (const juce::String&) { pageArrived(); };
            helper->onHelperGone = [this] { helperLost(); };
            helper->goToURL (getCurrentURL());
        }

        void embed (unsigned long windowId)
        {
           #if JUCE_LINUX
            // The embedding follows its window's size at once (that size is the view's, which the
            // view sets): otherwise the framework restores it later, through a message that holds
            // the embedding and runs even once a closed page has deleted it.
            page = std::make_unique<juce::XEmbedComponent> (windowId, true, true);
            // Embedded without a window for keys, the page takes the keyboard from the program
            // on a click; with one, and the component refusing the focus, the program's keys
            // (Ctrl+Q among them) work wherever the user clicked.
            page->setWantsKeyboardFocus (false);
            placePage();
           #else
            juce::ignoreUnused (windowId);
           #endif
        }

        void pageArrived()
        {
            pageHasArrived = true;
            placePage();
            repaint();
        }

        /** The page's window is in the view while the view is shown, out of sight beyond the
            main window's right edge until its page has arrived: WebKit draws a page only once
            its window is mapped, and the window shows black until it has. */
        void placePage()
        {
            if (page == nullptr)
                return;

            // JUCE leaves an embedded window mapped when its component is only hidden: out of the
            // view, its window goes off the screen with it.
            if (! isVisible())
            {
                removeChildComponent (page.get());
                return;
            }

            if (page->getParentComponent() != this)
                addAndMakeVisible (*page);

            auto bounds = getLocalBounds();
            if (! pageHasArrived)
                if (auto* window = getTopLevelComponent())
                    bounds.setX (getLocalPoint (window, juce::Point<int> (window->getWidth(), 0)).x);
            page->setBounds (bounds);
        }

        /** The helper could not start, or went: the view keeps the title, without a promise. */
        void helperLost()
        {
            helperFailed = true;
            pageHasArrived = false;
            page.reset();
            repaint();

            // Not deleted from inside its own call.
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<WebHelpPageView> (this)]
            {
                if (auto* view = safeThis.getComponent())
                    view->helper.reset();
            });
        }

        std::unique_ptr<WebPageHelper> helper;
        std::unique_ptr<juce::Component> page;
        juce::String title;
        bool pageHasArrived = false, helperFailed = false;
    };

    class PlainHelpPageView final : public HelpPageView
    {
    public:
        void goToURL (const juce::String& url) override
        {
            setCurrentURL (url);
            repaint();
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
