#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/SoundLibsFileTreeView.h"
#include "app/TranslatedTexts.h"

#include <functional>

/** The equation editor of the synthesis library: a text editor over two buttons, "Save Text" and
    "Close Editor", and a line that says whether the text is an equation that compiles, checked
    as the user types. "Save Text" is announced to action listeners as "save text"; "Close
    Editor" takes the editor out of its parent. Message thread.
*/
class TextEditorWithButton : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ActionBroadcaster,
                             private juce::TextEditor::Listener,
                             private juce::Timer
{
public:
    TextEditorWithButton();
    ~TextEditorWithButton() override;

    /** Builds the flex layout and adds the children; lays them out in the editor's area. */
    void layOut();

    /** Checks the text now rather than after the typing pause; true when it compiles. The result
        shows on the status line. */
    bool checkNow();

    /** Sets the buttons' texts in the current language, and checks the text again so that the
        status line says it in that language too. */
    void updateTexts();

    /** Shows a message on the status line: a fault in red, anything else in the normal colour. */
    void showStatus (const juce::String& message, bool isFault);

    juce::TextEditor& getTextEditor() noexcept      { return textEditor; }
    juce::String getText() const                    { return textEditor.getText(); }
    juce::TextButton& getSaveButton() noexcept      { return saveButton; }
    juce::TextButton& getCloseButton() noexcept     { return closeButton; }
    juce::Label& getStatusLine() noexcept           { return statusLine; }

    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void timerCallback() override;

    juce::FlexBox wholeBox, textBox, buttonBox;
    juce::TextButton saveButton, closeButton;
    juce::TextEditor textEditor;
    juce::Label statusLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorWithButton)
};

//==============================================================================
/** The "Synthesis" page of the side bar: the factory's basic waveforms and the user's custom
    equations, each in a file browser. Selecting a file in either list makes it the selected sound
    (and clears the other list's selection); "+" creates a new equation file "equation<N>.txt"; a
    double-click on an editable equation opens it in the editor below the lists.

    An equation is saved only when it compiles: otherwise the editor says what is wrong with
    it, and the file keeps its last good equation, so that a bad text never reaches a voice.
    A saved equation is handed to whoever listens (the side bar previews it at once). Opening
    another file while the editor holds unsaved text asks whether to save it first.

    Message thread.
*/
class CompositeSynthesisView : public juce::Component,
                               public juce::ActionListener,
                               public TranslatedTexts
{
public:
    CompositeSynthesisView();
    ~CompositeSynthesisView() override;

    /** The file-selected callback of both browsers. */
    void selectSynthesisFile (const juce::File& file, ZebAssetManager::Location location);

    /** Writes "sin(x)" into the user's "expr.txt" when it is missing. */
    void createDefaultEquationFile();

    /** The "+" button: the first free "equation<N>.txt" gets "sin(x)"; the list shows it. */
    void addEquationFile();

    /** Opens an editable equation file in the editor (after asking about unsaved text). */
    void openInEditor (const juce::File& file);

    /** "Save Text": writes the editor's text into the edited file when it compiles. Returns what
        happened, for the user: a failed check or write leaves the file as it was. */
    juce::Result saveEditorText();

    /** True when `file` may be opened in the editor: the factory's "Expr.txt" or a ".txt" file
        among the custom equations. */
    static bool isEditableEquationFile (const juce::File& file);

    /** The text of an equation file, refused with a reason when the file is not a regular file,
        is larger than an equation ever is or does not hold text. */
    static juce::Result readEquationFile (const juce::File& file, juce::String& text);

    /** Writes `text` with "\r\n" line ends through a hidden temporary file that replaces the
        target only when it is complete; a text beginning with U+FEFF is written after a UTF-8
        byte-order mark, so that it opens again as it was. */
    static juce::Result writeTextFile (const juce::File& file, const juce::String& text);

    /** What is wrong with an equation that does not compile; empty for a good one. */
    static juce::String equationError (const juce::String& equationText);

    /** Called after an equation file was saved with a good equation. */
    std::function<void (const juce::File&)> onEquationSaved;

    SoundLibsFileTreeView& getBasicBrowser() noexcept       { return basicBrowser; }
    SoundLibsFileTreeView& getEquationsBrowser() noexcept   { return equationsBrowser; }
    juce::TextButton& getAddButton() noexcept               { return addButton; }
    TextEditorWithButton& getEditor() noexcept              { return editor; }
    const juce::File& getEditedFile() const noexcept        { return editedFile; }

    /** True while the editor's text differs from what was last loaded or saved. */
    bool hasUnsavedText() const;

    /** The lists' titles and the editor's texts in the current language. */
    void updateTexts() override;

    void visibilityChanged() override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void showInEditor (const juce::File& file, const juce::String& text);
    void showEditor();

    SoundLibsFileTreeView basicBrowser { ZebAssetManager::synthesis };
    SoundLibsFileTreeView equationsBrowser { ZebAssetManager::customEquations };
    juce::Label basicLabel, equationsLabel;
    juce::TextButton addButton;
    TextEditorWithButton editor;
    juce::File editedFile;
    juce::String savedText;   // the edited file's text as last loaded or saved

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompositeSynthesisView)
};
