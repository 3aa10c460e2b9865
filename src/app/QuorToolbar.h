#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/PlayStateListener.h"

#include <array>
#include <functional>
#include <memory>

class MainContentComponent;
enum class CanvasTool : int;
class SoundsPlayer;

/** A picture button with an optional double-click action. */
class ZebButton : public juce::ImageButton
{
public:
    explicit ZebButton (const juce::String& name) : juce::ImageButton (name) {}

    void setDoubleClickAction (std::function<void()> action) { onDoubleClick = std::move (action); }
    void mouseDoubleClick (const juce::MouseEvent&) override;

    std::function<void()> onDoubleClick;
};

/** A picture button with a press-and-hold action: held for 500 ms (counted in steps of 250 ms)
    it runs its long-press action; a release before that is an ordinary click. Every press counts
    from zero again.
*/
class ToolButton : public juce::ImageButton,
                   private juce::Timer
{
public:
    explicit ToolButton (const juce::String& name);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> longPressAction;
    int heldTime = 0;

    /** One tick of the hold timer: public so that tests can count without waiting. */
    void holdTick();

private:
    void timerCallback() override { holdTick(); }

    bool held = false;
};

/** The tool bar across the top of the main content: square picture buttons. The transport (REC,
    PLAY, STOP) sits at the right; at the left SWITCH flips between the file group (open, save,
    sound libraries, export, settings, about) and the edit group (select, navigate, the pen with
    its press-and-hold menu of two pen modes, clear, undo, redo, reset view, help, language),
    which share the same places. The button of the canvas's current tool looks pressed; PLAY
    looks pressed while the engine plays and REC while a recording runs. Message thread.
*/
class QuorToolbar : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ChangeListener,
                    private PlayStateListener
{
public:
    explicit QuorToolbar (MainContentComponent& owner);
    ~QuorToolbar() override;

    /** true: the edit group shows and the file group hides; false: the reverse. */
    void showEditGroup (bool shouldShowEditGroup);
    bool isEditGroupShown() const noexcept { return editGroupShown; }

    /** The pen pictures for a pen-menu result (1 freehand, 2 point by point, 0 the current mode). */
    void setMultiToolImages (juce::ImageButton& button, int menuResult);

    /** Opens the pen-mode menu under the MultiTool button. */
    void showPenModeMenu();

    /** What the pen-mode menu's result does: 1 or 2 choose the pen mode; any result, a dismissed
        menu included, makes the pen the canvas's tool. */
    void penModeChosen (int menuResult);

    int getPenMode() const noexcept { return penMode; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Where each button goes on a bar of the given bounds: the transport cut off the right end,
        then SWITCH, the six shared slots, RESET, HELP and Language off the left, each square as
        long as there is room (min (height, what is left)). */
    struct Layout
    {
        juce::Rectangle<int> stop, play, rec, switchButton;
        std::array<juce::Rectangle<int>, 6> slots;
        juce::Rectangle<int> reset, help, language;
    };
    static Layout layoutFor (juce::Rectangle<int> bar);

    /** The data of a picture compiled into the program, by its file name; null when there is
        none. */
    static const char* getPictureData (const char* fileName, int& size);

    /** A picture compiled into the program, decoded once through the image cache. */
    static juce::Image getPicture (const char* fileName);

    std::unique_ptr<ZebButton> languageButton, playButton, stopButton, recButton, switchButton,
                               openButton, saveButton, soundLibsButton, settingsButton, exportButton, aboutButton,
                               selectButton, navButton;
    std::unique_ptr<ToolButton> multiToolButton;
    std::unique_ptr<ZebButton> clearButton, undoButton, redoButton, resetButton, helpButton;

    /** Lights PLAY and REC as the transport stands: the engine, which starts and stops playing
        from keys, menus and the canvas, tells each change of its state, and the main content
        each start and end of a recording. */
    void showTransport();

private:
    void setTool (CanvasTool tool);
    void showCurrentTool();

    MainContentComponent& content;
    SoundsPlayer& player;
    bool editGroupShown = true;
    std::function<void()> penModeMenuAction;
    int penMode = 1;

    void playStateChanged (int) override { showTransport(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorToolbar)
};
