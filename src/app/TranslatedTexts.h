#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component whose texts are set when it is built, and must be set again when the language
    changes. The language switch calls `updateTexts` on every such component of every window on
    the desktop, shown or hidden, so that no window goes on showing the language it was built in.
    Message thread only.
*/
class TranslatedTexts
{
public:
    virtual ~TranslatedTexts() = default;

    /** Sets the component's texts again from their English keys, in the current language. */
    virtual void updateTexts() = 0;

    /** Updates `root` and every component inside it that has texts to translate, and repaints
        them all. The pages of a tabbed component count too, also those of the tabs not shown,
        which the framework keeps out of the component tree until their tab is chosen. */
    static void updateAllIn (juce::Component& root)
    {
        if (auto* texts = dynamic_cast<TranslatedTexts*> (&root))
            texts->updateTexts();

        for (int i = 0; i < root.getNumChildComponents(); ++i)
            updateAllIn (*root.getChildComponent (i));

        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&root))
            for (int i = 0; i < tabs->getNumTabs(); ++i)
                if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() != tabs)
                    updateAllIn (*page);

        root.repaint();
    }
};
