#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <map>

/** The texts that the program's windows show, read from their components rather than their
    pictures: window titles, labels, button and tab texts, combo box items, property names and
    sections, and tooltips. Every window on the desktop counts, shown or hidden. Each text is
    keyed by the place that shows it (the component and what of it), so that the same places can
    be read again in another language.

    Left out: what the user typed or named (text editors, editable labels).
*/
namespace shown_texts
{
struct Text
{
    juce::String where;   // for reports: the window's title and the component's kind
    juce::String text;
};

using Texts = std::map<juce::String, Text>;

namespace detail
{
    inline juce::String kindOf (juce::Component& c)
    {
        const auto name = c.getName();
        juce::String kind (typeid (c).name());
        return name.isNotEmpty() ? kind + " \"" + name + "\"" : kind;
    }

    inline void add (Texts& texts, juce::Component& c, const juce::String& path, const juce::String& slot, const juce::String& where, const juce::String& text)
    {
        if (text.isNotEmpty())
            texts[path + ":" + slot] = { where + " > " + kindOf (c) + " " + slot, text };
    }

    /** `path` is the place of `c` among its window's components, which a panel built again
        with the same parts keeps. */
    inline void read (Texts& texts, juce::Component& c, const juce::String& path, const juce::String& window)
    {
        const auto add = [&] (const juce::String& slot, const juce::String& text) { detail::add (texts, c, path, slot, window, text); };

        if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)
            return;

        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            if (! label->isEditable() && dynamic_cast<juce::ComboBox*> (c.getParentComponent()) == nullptr)
                add ("text", label->getText());
        }
        else if (dynamic_cast<juce::TextButton*> (&c) != nullptr || dynamic_cast<juce::ToggleButton*> (&c) != nullptr
                 || dynamic_cast<juce::TabBarButton*> (&c) != nullptr)
            add ("button", dynamic_cast<juce::Button&> (c).getButtonText());   // other buttons draw pictures
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        {
            for (int i = 0; i < box->getNumItems(); ++i)
                add ("item " + juce::String (i), box->getItemText (i));
        }
        else if (auto* property = dynamic_cast<juce::PropertyComponent*> (&c))
            add ("property", property->getName());
        else if (auto* panel = dynamic_cast<juce::PropertyPanel*> (&c))
        {
            const auto sections = panel->getSectionNames();
            for (int i = 0; i < sections.size(); ++i)
                add ("section " + juce::String (i), sections[i]);
        }

        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            add ("tooltip", client->getTooltip());

        for (int i = 0; i < c.getNumChildComponents(); ++i)
            read (texts, *c.getChildComponent (i), path + "/" + juce::String (i), window);
    }
}

/** Every window on the desktop, each with its title. A window is known by its kind, and among
    windows of one kind by its place in the desktop's list, which does not follow their stacking. */
inline Texts ofEveryWindow()
{
    Texts texts;
    std::map<juce::String, int> windowsOfKind;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
        {
            const juce::String kind (typeid (*window).name());
            const auto path = kind + "#" + juce::String (windowsOfKind[kind]++);
            const auto title = "window \"" + window->getName() + "\"";
            if (dynamic_cast<juce::TopLevelWindow*> (window) != nullptr)
                detail::add (texts, *window, path, "title", title, window->getName());
            detail::read (texts, *window, path, title);
        }
    return texts;
}

/** The texts of a menu and its submenus: the items and the keys they name. */
inline void addMenu (Texts& texts, const juce::PopupMenu& menu, const juce::String& path, const juce::String& where)
{
    int item = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++item)
    {
        const auto& shown = it.getItem();
        const auto place = path + " item " + juce::String (item);
        if (shown.text.isNotEmpty())
            texts[place] = { where, shown.text };
        if (shown.shortcutKeyDescription.isNotEmpty())
            texts[place + " keys"] = { where + " > \"" + shown.text + "\" keys", shown.shortcutKeyDescription };
        if (shown.subMenu != nullptr)
            addMenu (texts, *shown.subMenu, place, where + " > \"" + shown.text + "\"");
    }
}

/** The texts of a menu bar: its names and the items of each menu. */
inline Texts ofMenus (juce::MenuBarModel& model)
{
    Texts texts;
    const auto names = model.getMenuBarNames();
    for (int m = 0; m < names.size(); ++m)
    {
        texts["menu " + juce::String (m)] = { "the menu bar", names[m] };
        addMenu (texts, model.getMenuForIndex (m, names[m]), "menu " + juce::String (m), "the menu \"" + names[m] + "\"");
    }
    return texts;
}
} // namespace shown_texts
