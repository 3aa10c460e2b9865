/*
 * Lets the user pick, create, edit and save equation files, shown as two file lists with an editor
 * band below them. A selected file goes to the document hub as a relative path with its location;
 * a double-click arrives as an action message, and its file is read and validated before it enters
 * the editor. Typing restarts a timer whose check compiles the text, and saving runs the same
 * check before it replaces the file. The view decides whether the text is unsaved by comparing the
 * editor with the text last loaded or saved, so both loading and saving must renew that copy.
 */
#include "app/CompositeSynthesisView.h"

#include "app/ScribtoneApp.h"
#include "document/AssetPath.h"
#include "document/AudioMediator.h"
#include "document/FileReplacement.h"
#include "document/ResourceFolders.h"
#include "document/TextBytes.h"
#include "engine/EquationParser.h"
#include "plugin_ui/WarningBox.h"

namespace
{
/** Larger than any equation a user types; a bigger file is something else. */
constexpr juce::int64 largestEquationFile = 64 * 1024;

// Each change restarts the timer, so the check runs 400 ms after the last one.
constexpr int typingPauseMs = 400;

// Only a "\n" without a "\r" before it gains one: "a\nb\r\n" becomes "a\r\nb\r\n". Converting a
// text twice therefore changes nothing, and a lone "\r" stays as it is.
juce::String withCrLfLineEnds (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + 64);

    // Starting from zero makes a "\n" at the very beginning of the text gain its "\r" too.
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n' && previous != '\r')
            result << '\r';
        result << juce::String::charToString (c);
        previous = c;
    }
    return result;
}
} // namespace

//==============================================================================
TextEditorWithButton::TextEditorWithButton()
{
    // The status line is still empty here, so this sets the button texts without running a check.
    updateTexts();
    saveButton.addListener (this);
    closeButton.addListener (this);
    textEditor.addListener (this);

    // Two lines: the messages about an equation are longer than the side bar is wide.
    statusLine.setJustificationType (juce::Justification::centredLeft);
    statusLine.setFont (juce::Font (13.0f));
    statusLine.setMinimumHorizontalScale (1.0f);
}

TextEditorWithButton::~TextEditorWithButton()
{
    textEditor.removeListener (this);
    closeButton.removeListener (this);
    saveButton.removeListener (this);
}

// Runs each time a file is shown, so the item lists are emptied first or they would grow with
// every call. The outer box refers to the two inner ones rather than copying them, which is why
// all three are members.
void TextEditorWithButton::layOut()
{
    using Item = juce::FlexItem;

    wholeBox.items.clear();
    textBox.items.clear();
    buttonBox.items.clear();
    wholeBox.flexDirection = textBox.flexDirection = juce::FlexBox::Direction::column;
    buttonBox.flexDirection = juce::FlexBox::Direction::row;

    textBox.items.add (Item (textEditor).withFlex (0.5f, 1.0f, 300.0f));
    textBox.items.add (Item (statusLine).withHeight (34.0f).withMinHeight (34.0f));
    wholeBox.items.add (Item (textBox).withFlex (1.0f, 1.0f, 100.0f));

    buttonBox.items.add (Item (saveButton).withFlex (0.5f, 1.0f, 150.0f));
    buttonBox.items.add (Item (closeButton).withFlex (0.5f, 1.0f, 150.0f));
    // Text and buttons share spare height 1 to 0.2. With 300 pixels, the bases 100 and 80 leave
    // 120: the text part gets 100 more and the buttons 20, giving 200 and 100.
    wholeBox.items.add (Item (buttonBox).withFlex (0.2f, 1.0f, 80.0f).withMinHeight (30.0f));

    for (auto* child : std::initializer_list<juce::Component*> { &textEditor, &statusLine, &saveButton, &closeButton })
        addAndMakeVisible (child);

    wholeBox.performLayout (juce::Rectangle<int> (0, 0, getWidth(), getHeight()));
}

void TextEditorWithButton::resized()
{
    // Until layOut() has filled the boxes there are no items, and this moves nothing.
    wholeBox.performLayout (getLocalBounds());
}

void TextEditorWithButton::buttonClicked (juce::Button* button)
{
    // Action messages are delivered later from the message queue, so the save runs after this
    // click has returned.
    if (button == &saveButton)
        sendActionMessage ("save text");
    else if (button == &closeButton)
        if (auto* parent = getParentComponent())
        {
            // The view gives the editor's band back to the lists.
            parent->removeChildComponent (this);
            // Must follow the removal: the view's layout tests the editor's parent, since a closed
            // editor still counts as visible. The text stays in the editor, so unsaved typing
            // survives closing.
            parent->resized();
        }
}

void TextEditorWithButton::updateTexts()
{
    saveButton.setButtonText (TRANS ("Save Text"));
    closeButton.setButtonText (TRANS ("Close Editor"));

    // The status line says again what it said, in the new language.
    if (statusLine.getText().isNotEmpty())
        checkNow();
}

bool TextEditorWithButton::checkNow()
{
    // Makes the repeating timer fire once per pause, and drops a pending check so that it cannot
    // run again over the message of a save that follows.
    stopTimer();
    const auto error = CompositeSynthesisView::equationError (textEditor.getText());
    showStatus (error.isEmpty() ? TRANS ("The equation is correct.") : error, error.isNotEmpty());
    return error.isEmpty();
}

void TextEditorWithButton::showStatus (const juce::String& message, bool isFault)
{
    statusLine.setText (message, juce::dontSendNotification);
    // The tooltip carries the whole message when two lines are too short for it.
    statusLine.setTooltip (message);
    statusLine.setColour (juce::Label::textColourId, isFault ? juce::Colour (0xffff4040) : juce::Colours::white);
}

void TextEditorWithButton::textEditorTextChanged (juce::TextEditor&)
{
    // Checked once the user pauses, not at every key.
    startTimer (typingPauseMs);
}

void TextEditorWithButton::timerCallback()
{
    checkNow();
}

//==============================================================================
CompositeSynthesisView::CompositeSynthesisView()
    : addButton ("+")
{
    addAndMakeVisible (basicBrowser);
    addAndMakeVisible (equationsBrowser);

    for (auto* label : { &basicLabel, &equationsLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (14.0f, juce::Font::bold));
        addAndMakeVisible (label);
    }

    addButton.setSize (25, 25);
    addButton.onClick = [this] { addEquationFile(); };
    addAndMakeVisible (addButton);

    // All three report to the one actionListenerCallback(), which tells them apart by the message
    // text alone.
    editor.addActionListener (this);
    basicBrowser.addActionListener (this);
    equationsBrowser.addActionListener (this);

    for (auto* browser : { &basicBrowser, &equationsBrowser })
    {
        browser->setCallbackMode (true);
        browser->setFileSelectedCallback ([this] (const juce::File& file, ZebAssetManager::Location where)
                                          { selectSynthesisFile (file, where); });
    }

    updateTexts();
    createDefaultEquationFile();
}

void CompositeSynthesisView::updateTexts()
{
    basicLabel.setText (TRANS ("Basic Synthesis"), juce::dontSendNotification);
    equationsLabel.setText (TRANS ("Custom Equations"), juce::dontSendNotification);

    // The editor is out of the view while it is closed.
    editor.updateTexts();
}

CompositeSynthesisView::~CompositeSynthesisView()
{
    equationsBrowser.removeActionListener (this);
    basicBrowser.removeActionListener (this);
    editor.removeActionListener (this);
}

//==============================================================================
void CompositeSynthesisView::createDefaultEquationFile()
{
    // An existing file is left alone, so the user's own equation in it survives the next start.
    const auto file = getCustomEquationsFolder().getChildFile ("expr.txt");
    if (! file.existsAsFile())
        writeTextFile (file, "sin(x)");
}

void CompositeSynthesisView::addEquationFile()
{
    const auto folder = getCustomEquationsFolder();
    folder.createDirectory();

    juce::File file;
    // Takes the lowest free number, gaps included: with equation1.txt and equation3.txt present,
    // the new file is equation2.txt.
    for (int n = 1;; ++n)
    {
        file = folder.getChildFile ("equation" + juce::String (n) + ".txt");
        if (! file.existsAsFile())
            break;
    }

    if (const auto written = writeTextFile (file, "sin(x)"); written.failed())
        showWarningBox (TRANS ("The equation file could not be created"), written.getErrorMessage());

    equationsBrowser.refreshDirectoryList();
}

void CompositeSynthesisView::selectSynthesisFile (const juce::File& file, ZebAssetManager::Location location)
{
    // A folder or a file that has vanished leaves both lists and the selected sound as they were.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    juce::File baseFolder;
    if (location == ZebAssetManager::synthesis)
    {
        equationsBrowser.getTree().deselectAllFiles();
        baseFolder = getSynthesisFolder();
    }
    else
    {
        if (location == ZebAssetManager::customEquations)
            basicBrowser.getTree().deselectAllFiles();
        baseFolder = getCustomEquationsFolder();
    }

    // The sound is named relative to its location's folder and with forward slashes, so
    // "waves\a.txt" and "waves/a.txt" give the same name on every platform.
    if (auto* hub = ScribtoneApp::getAudioMediator())
        hub->setSelectedSound ({ file.getRelativePathFrom (baseFolder).replaceCharacter ('\\', '/'), location });
}

//==============================================================================
bool CompositeSynthesisView::isEditableEquationFile (const juce::File& file)
{
    // Looks at the path only, at any depth below the folders, and not at whether the file exists.
    // Both name tests are case-sensitive: "expr.txt" among the factory files and "a.TXT" among the
    // custom ones are refused.
    return (file.isAChildOf (getSynthesisFolder()) && file.getFileName() == "Expr.txt")
        || (file.isAChildOf (getCustomEquationsFolder()) && file.getFileName().endsWith (".txt"));
}

bool CompositeSynthesisView::hasUnsavedText() const
{
    // Before the first file is opened there is nothing to lose, whatever the editor holds. The
    // answer does not depend on the editor being open.
    return editedFile != juce::File() && editor.getText() != savedText;
}

void CompositeSynthesisView::openInEditor (const juce::File& file)
{
    if (! isEditableEquationFile (file))
        return;

    // Read before any question is asked, so a file that cannot be opened never costs the user the
    // text in the editor.
    juce::String text;
    if (const auto read = readEquationFile (file, text); read.failed())
    {
        showWarningBox (TRANS ("This equation file cannot be opened"), read.getErrorMessage());
        return;
    }

    if (! hasUnsavedText())
    {
        showInEditor (file, text);
        return;
    }

    // The same file again: the editor comes back with the text the user was typing.
    if (file == editedFile)
    {
        showEditor();
        return;
    }

    // The editor holds text the user has not saved: it is not thrown away without asking.
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle (TRANS ("Unsaved equation"))
                             .withMessage (TRANS ("The equation in the editor has not been saved. Save it before opening another file?")
                                           + "\n" + editedFile.getFileName())
                             .withButton (TRANS ("Save"))
                             .withButton (TRANS ("Discard"))
                             .withButton (TRANS ("Cancel"))
                             .withAssociatedComponent (this);

    // The box is answered later, when the view may already be gone. The new file's text travels
    // with the callback and is not read again.
    juce::Component::SafePointer<CompositeSynthesisView> safeThis (this);
    auto answer = [safeThis, file, text] (int result)
    {
        auto* view = safeThis.getComponent();
        if (view == nullptr || result == 0)   // Cancel, or the box was closed
            return;

        // Result 1 is "Save" and 2 is "Discard", which goes straight on to the new file. A failed
        // save keeps the old one open.
        if (result == 1 && view->saveEditorText().failed())
            return;                           // the reason is on the status line; the text stays

        view->showInEditor (file, text);
    };

    if (! isDisplayAvailable())
    {
        // With nobody to ask, the answer is "Cancel": the unsaved text stays and the new file is
        // not opened.
        answer (0);
        return;
    }

    juce::AlertWindow::showAsync (options, answer);
}

void CompositeSynthesisView::showInEditor (const juce::File& file, const juce::String& text)
{
    editedFile = file;

    editor.layOut();
    auto& textEditor = editor.getTextEditor();
    textEditor.setMultiLine (true, true);
    textEditor.setReturnKeyStartsNewLine (true);
    textEditor.setText (text, true);
    savedText = textEditor.getText();   // as the editor holds it: its line ends are its own
    editor.checkNow();
    showEditor();
}

void CompositeSynthesisView::showEditor()
{
    // Visibility and parent both have to be set before resized(), which gives the editor a band
    // only when it has both.
    editor.setVisible (true);
    addAndMakeVisible (editor);
    editor.toFront (false);
    resized();
}

juce::Result CompositeSynthesisView::saveEditorText()
{
    // A file deleted while it was being edited is not created anew.
    if (editedFile.getFullPathName().isEmpty() || ! editedFile.existsAsFile())
    {
        const auto message = TRANS ("The equation file no longer exists; the text was not saved.");
        editor.showStatus (message, true);
        return juce::Result::fail (message);
    }

    const auto text = editor.getText();

    // The check leaves its reason on the status line, which is then returned as the failure.
    if (! editor.checkNow())
        return juce::Result::fail (editor.getStatusLine().getText());

    if (const auto written = writeTextFile (editedFile, text); written.failed())
    {
        editor.showStatus (written.getErrorMessage(), true);
        return written;
    }

    // Renewed only after a successful write, so a failed one still counts as unsaved, and before
    // the callback, which thus finds nothing unsaved.
    savedText = text;
    editor.showStatus (TRANS ("The equation was saved."), false);

    if (onEquationSaved)
        onEquationSaved (editedFile);

    return juce::Result::ok();
}

//==============================================================================
juce::Result CompositeSynthesisView::readEquationFile (const juce::File& file, juce::String& text)
{
    if (! isRegularFile (file))
        return juce::Result::fail (TRANS ("This is not a file:") + " " + file.getFullPathName());

    // Tested before loading, so a huge file never reaches memory; exactly 65536 bytes still pass.
    // On each failure `text` is left untouched.
    if (file.getSize() > largestEquationFile)
        return juce::Result::fail (TRANS ("This file is too large to hold an equation:") + " " + file.getFullPathName());

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return juce::Result::fail (TRANS ("This file cannot be read:") + " " + file.getFullPathName());

    // The framework's own check lets an overlong zero through, which then ends the text early.
    if (! TextBytes::isValidUtf8 (bytes.getData(), bytes.getSize()))
        return juce::Result::fail (TRANS ("This file does not hold text:") + " " + file.getFullPathName());

    text = TextBytes::toString (bytes.getData(), bytes.getSize());
    return juce::Result::ok();
}

juce::Result CompositeSynthesisView::writeTextFile (const juce::File& file, const juce::String& text)
{
    const auto failure = juce::Result::fail (TRANS ("Couldn't write to the file") + " " + file.getFullPathName());

    if (! file.getParentDirectory().createDirectory())
        return failure;

    const auto written = FileReplacement::write (file, [&text] (juce::OutputStream& out)
    {
        // A reader takes a first U+FEFF as the byte-order mark and drops it: a text that begins
        // with that character gets a mark before it, or each save would lose one.
        if (text.startsWithChar (0xfeff) && ! out.write ("\xef\xbb\xbf", 3))
            return false;

        // Written as UTF-8 without a mark; the null line end keeps those just converted.
        return out.writeText (withCrLfLineEnds (text), false, false, nullptr);
    });

    return written ? juce::Result::ok() : failure;
}

juce::String CompositeSynthesisView::equationError (const juce::String& equationText)
{
    // The voices compile the file's text as it is stored.
    EquationParser parser;
    parser.compile (withCrLfLineEnds (equationText).toStdString());
    return parser.getError();
}

//==============================================================================
void CompositeSynthesisView::visibilityChanged()
{
    // Picks up files that were added or removed while the page was hidden.
    if (isVisible())
    {
        basicBrowser.refreshDirectoryList();
        equationsBrowser.refreshDirectoryList();
    }
}

// With W = 200, H = 600 and the editor open, e is 200 and the editor gets y 405, height 190. The
// lists share the remaining 400: titles at 0 and 200, browsers at 30 and 230, each 165 high.
void CompositeSynthesisView::resized()
{
    auto H = getHeight();
    const auto W = getWidth();
    const auto B = juce::jmax (W - 10, 0);

    // The editor keeps its band only while it is open in the view.
    if (editor.isVisible() && editor.getParentComponent() == this)
    {
        const auto e = H / 3;
        H -= e;
        editor.setBounds (5, H + 5, B, juce::jmax (e - 10, 0));
    }

    // When H is odd the lower list takes the extra pixel, since its height is computed from H - h.
    const auto h = H / 2;
    const auto t = juce::jmin (h, 25);
    basicLabel.setBounds (0, 0, W, t);
    basicBrowser.setBounds (5, t + 5, B, juce::jmax (h - t - 10, 0));

    const auto u = juce::jmin (H - h, 25);
    equationsLabel.setBounds (0, h, W - 30, u);
    addButton.setBounds (W - 28, h + 2, 26, juce::jmax (u - 4, 0));
    equationsBrowser.setBounds (5, h + u + 5, B, juce::jmax (H - h - u - 10, 0));
}

void CompositeSynthesisView::actionListenerCallback (const juce::String& message)
{
    // Only the prefix is cut off, so a path that contains colons itself arrives whole.
    static const juce::String doubleClicked ("file_double_clicked:");

    if (message == "save text")
        saveEditorText();
    else if (message.startsWith (doubleClicked))
        openInEditor (juce::File (message.substring (doubleClicked.length())));
}
