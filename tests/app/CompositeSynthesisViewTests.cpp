// The synthesis library: its two lists, the user's equation files (made, numbered, edited,
// checked and saved) and its layout.
#include <gtest/gtest.h>

#include "app/CompositeSynthesisView.h"
#include "document/AudioMediator.h"
#include "document/ResourceFolders.h"
#include "plugin_ui/WarningBox.h"
#include "support/HostileFiles.h"
#include "support/MessageLoop.h"
#include "support/ModalWindows.h"
#include "support/ScopedInstallFolder.h"
#include "support/TestApplication.h"

namespace
{
// Exercises the synthesis view against real files in a fresh install, so each test starts with the
// same four factory files and no equation files. A test builds its own view, drives it through its
// methods, buttons or listener messages, then checks the files on disk, the hub's selected sound
// or the editor's state. The members are built before the constructor body runs, so the folders
// are emptied and filled once the install folder and application exist. Button clicks and question
// boxes answer through the message loop, so a test has to pump messages before it looks at their
// result.
struct SynthesisLibrary : ::testing::Test
{
    SynthesisLibrary()
    {
        getCustomEquationsFolder().deleteRecursively();
        for (auto name : { "Saw.txt", "Sine.txt", "Square.txt", "Expr.txt" })
            writeTextFile (getSynthesisFolder().getChildFile ("Basic").getChildFile (name), "sin(x)");
    }

    // This body runs before the members are destroyed, so open windows are closed while the
    // application still exists.
    ~SynthesisLibrary() override
    {
        closeModalWindows();
        getCustomEquationsFolder().deleteRecursively();
    }

    static juce::File equationFile (const juce::String& name)   { return getCustomEquationsFolder().getChildFile (name); }

    // Gives the content as stored, with its line ends untouched, so "\r\n" and "\n" compare as
    // different. A file that is missing gives an empty string.
    static juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.toString();
    }

    // The order matters: the hub reference is bound during construction, after the application is
    // built, and destruction goes the other way round.
    ScopedInstallFolder install;
    TestApplication app;
    AudioMediator& hub = *ScribtoneApp::getAudioMediator();
};

/** Closes the question box of a test by its button, once it is open. */
bool answerQuestion (const juce::String& button)
{
    // With no box the answer is false, so the caller's assertion fails there and no null pointer
    // is used.
    auto* box = waitForMessageBox();
    if (box == nullptr)
        return false;

    box->triggerButtonClick (button);
    // The button click is posted as a message, so the box's answer takes effect only while
    // messages are pumped.
    pumpMessages (50);
    return true;
}
} // namespace

// Building the view is what makes the file. Each view is in a block of its own, so it is gone
// before the next one stands for another start.
TEST_F (SynthesisLibrary, TheFirstStartMakesExprTxtAndNeverOverwritesItsEdits)
{
    {
        CompositeSynthesisView view;
        EXPECT_EQ (bytesOf (equationFile ("expr.txt")), "sin(x)");
    }

    equationFile ("expr.txt").replaceWithText ("cos(x)");
    { CompositeSynthesisView view; }
    EXPECT_EQ (bytesOf (equationFile ("expr.txt")), "cos(x)");

    // A deleted file counts as a first start again: the next view writes the default equation
    // anew.
    equationFile ("expr.txt").deleteFile();
    { CompositeSynthesisView view; }
    EXPECT_EQ (bytesOf (equationFile ("expr.txt")), "sin(x)");
}

TEST_F (SynthesisLibrary, PlusMakesTheFirstFreeNumberedEquation)
{
    CompositeSynthesisView view;

    view.getAddButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (bytesOf (equationFile ("equation1.txt")), "sin(x)");

    // Leaves a gap in the numbers: with 1 and 3 taken, the next two equations must be 2 and then
    // 4, not 4 and 5.
    equationFile ("equation3.txt").replaceWithText ("x");
    view.addEquationFile();
    EXPECT_TRUE (equationFile ("equation2.txt").existsAsFile());
    view.addEquationFile();
    EXPECT_TRUE (equationFile ("equation4.txt").existsAsFile());
    EXPECT_EQ (bytesOf (equationFile ("equation3.txt")), "x") << "an existing file is never touched";

    // The list shows the new files after its scan.
    for (int i = 0; i < 100 && view.getEquationsBrowser().getTree().getNumRowsInTree() < 5; ++i)
        pumpMessages (10);
    // The five rows are expr.txt, made by the view itself, and equation1 to equation4.
    EXPECT_EQ (view.getEquationsBrowser().getTree().getNumRowsInTree(), 5);
}

TEST_F (SynthesisLibrary, SelectingInOneListClearsTheOtherAndNamesTheSound)
{
    CompositeSynthesisView view;
    // Written after the view was built, so selecting it must not depend on the list having scanned
    // it already.
    equationFile ("equation2.txt").replaceWithText ("sin(x)");
    const auto sine = getSynthesisFolder().getChildFile ("Basic/Sine.txt");

    view.selectSynthesisFile (sine, ZebAssetManager::synthesis);
    EXPECT_EQ (hub.getSelectedSound(), (AssetPath { "Basic/Sine.txt", ZebAssetManager::synthesis }));
    // The sound is held as a path relative to its root plus the root's kind, and the portable form
    // puts a placeholder in place of the root folder.
    EXPECT_EQ (AssetPath::toPortableString (hub.getSelectedSound()), "%Synthesis%/Basic/Sine.txt");

    view.selectSynthesisFile (equationFile ("equation2.txt"), ZebAssetManager::customEquations);
    EXPECT_EQ (AssetPath::toPortableString (hub.getSelectedSound()), "%CustomEquations%/equation2.txt");
    EXPECT_EQ (view.getBasicBrowser().getTree().getNumSelectedFiles(), 0);

    // Folders and files that are gone change nothing.
    view.selectSynthesisFile (getSynthesisFolder().getChildFile ("Basic"), ZebAssetManager::synthesis);
    view.selectSynthesisFile (equationFile ("gone.txt"), ZebAssetManager::customEquations);
    EXPECT_EQ (hub.getSelectedSound().path, "equation2.txt");
}

TEST_F (SynthesisLibrary, OnlyTheFactoryExprAndTheUsersTextFilesAreEditable)
{
    // The equation files named here are never created, so the decision has to come from the path
    // alone. Name and extension are compared with their case: Expr.txt is editable but expr.txt in
    // the same factory folder is not, and .TXT does not count as .txt.
    struct Case { juce::File file; bool editable; };
    const Case cases[] = {
        { getSynthesisFolder().getChildFile ("Basic/Expr.txt"), true },
        { getSynthesisFolder().getChildFile ("Basic/Saw.txt"), false },
        { getSynthesisFolder().getChildFile ("Basic/expr.txt"), false },
        { equationFile ("equation1.txt"), true },
        { equationFile ("deeper/mine.txt"), true },
        { equationFile ("notes.md"), false },
        { equationFile ("upper.TXT"), false },
        { getDocumentsFolder().getChildFile ("elsewhere.txt"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CompositeSynthesisView::isEditableEquationFile (c.file), c.editable) << c.file.getFullPathName();
}

TEST_F (SynthesisLibrary, AGoodEquationIsSavedWithCrLfAndABadOneIsRefusedWithTheParsersMessage)
{
    CompositeSynthesisView view;
    view.setSize (300, 600);
    const auto file = equationFile ("expr.txt");
    juce::StringArray saved;
    view.onEquationSaved = [&] (const juce::File& f) { saved.add (f.getFileName()); };

    file.replaceWithText ("sin(x)\r\n");
    view.openInEditor (file);
    ASSERT_EQ (view.getEditedFile(), file);
    auto& editor = view.getEditor();
    EXPECT_EQ (editor.getText().trim(), "sin(x)");
    EXPECT_FALSE (view.hasUnsavedText()) << "line ends the editor changes are no edit";
    EXPECT_EQ (editor.getParentComponent(), &view);

    // The cases run in order on one file, and "stored" is what it holds after each save. The two
    // refused ones therefore expect the "sin(x)\r\n" that the second case left behind.
    struct Case { const char* typed; const char* stored; bool accepted; };
    const Case cases[] = {
        { "sin(x)\n+ 0.5*sin(2*x)", "sin(x)\r\n+ 0.5*sin(2*x)", true },
        { "sin(x)\r\n", "sin(x)\r\n", true },             // no "\r\r\n"
        { "sin(x", "sin(x)\r\n", false },                 // the file keeps its last good equation
        { "y * 2", "sin(x)\r\n", false },
    };
    for (const auto& c : cases)
    {
        editor.getTextEditor().setText (c.typed);
        const auto result = view.saveEditorText();
        EXPECT_EQ (result.wasOk(), c.accepted) << c.typed;
        EXPECT_EQ (bytesOf (file), c.stored) << c.typed;

        const auto status = editor.getStatusLine().getText();
        if (c.accepted)
        {
            EXPECT_EQ (status, "The equation was saved.");
            EXPECT_FALSE (view.hasUnsavedText());
        }
        else
        {
            EXPECT_TRUE (status.contains ("cannot be used")) << status;
            EXPECT_EQ (editor.getText(), c.typed) << "the typed text stays in the editor";
            EXPECT_TRUE (view.hasUnsavedText());
        }
    }
    // The callback ran for the two accepted saves and for neither refused one.
    EXPECT_EQ (saved, juce::StringArray ({ "expr.txt", "expr.txt" }));

    // A file that vanished is not made again by a save, and the user is told.
    editor.getTextEditor().setText ("cos(x)");
    // The editor holds a valid equation at this point, so the save can fail only because of the
    // missing file, not because of the parser.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (view.saveEditorText().failed());
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (editor.getStatusLine().getText().contains ("no longer exists"));
}

TEST_F (SynthesisLibrary, TheEquationIsCheckedWhileTheUserTypes)
{
    CompositeSynthesisView view;
    view.openInEditor (equationFile ("expr.txt"));
    auto& editor = view.getEditor();
    EXPECT_EQ (editor.getStatusLine().getText(), "The equation is correct.");

    // The second argument sends the change message, as typing would; the delayed check depends on
    // hearing of the change.
    editor.getTextEditor().setText ("sin(", true);
    // The limit of about ten seconds is for a slow machine; the loop ends as soon as the status
    // line changes.
    for (int waited = 0; waited < 10000 && ! editor.getStatusLine().getText().contains ("cannot be used"); waited += 50)
        pumpMessages (50);   // checked once the typing pauses, 0.4 s later
    EXPECT_TRUE (editor.getStatusLine().getText().contains ("cannot be used")) << editor.getStatusLine().getText();
    EXPECT_EQ (bytesOf (equationFile ("expr.txt")), "sin(x)") << "checking writes nothing";
}

TEST_F (SynthesisLibrary, ADoubleClickOpensOnlyEditableFilesThatHoldText)
{
    CompositeSynthesisView view;
    view.setSize (300, 600);
    const auto expr = equationFile ("expr.txt");

    view.actionListenerCallback ("file_double_clicked:" + getSynthesisFolder().getChildFile ("Basic/Saw.txt").getFullPathName());
    EXPECT_EQ (view.getEditedFile(), juce::File());

    // Huge or binary files are refused before they reach the editor.
    writeTextFile (equationFile ("huge.txt"), juce::String::repeatedString ("sin(x)+", 20000) + "0");
    // Holds a zero byte, and 0xfe, which never occurs in UTF-8.
    const char binary[] = { 's', 0, (char) 0xfe, 'x' };
    equationFile ("binary.txt").replaceWithData (binary, sizeof (binary));
    // The pair 0xc0 0x80 is an overlong form of the zero character and invalid UTF-8. The file has
    // no plain zero byte, so looking for one would not find it.
    const char overlongZero[] = { 's', 'i', 'n', (char) 0xc0, (char) 0x80, '(', 'x', ')' };   // once taken, and cut at the "zero"
    equationFile ("overlong.txt").replaceWithData (overlongZero, sizeof (overlongZero));
    for (auto name : { "huge.txt", "binary.txt", "overlong.txt" })
    {
        juce::String text;
        EXPECT_TRUE (CompositeSynthesisView::readEquationFile (equationFile (name), text).failed()) << name;
        view.actionListenerCallback ("file_double_clicked:" + equationFile (name).getFullPathName());
        EXPECT_EQ (view.getEditedFile(), juce::File()) << name;
    }

    // An empty file holds an empty equation (its bytes were once handed to memchr as a null pointer).
    juce::String empty ("not read");
    EXPECT_TRUE (CompositeSynthesisView::readEquationFile (hostileFile ("equation_file", "empty-file-memchr-null.txt"), empty).wasOk());
    EXPECT_EQ (empty, juce::String());

    view.actionListenerCallback ("file_double_clicked:" + expr.getFullPathName());
    EXPECT_EQ (view.getEditedFile(), expr);
    view.actionListenerCallback ("save text");
    EXPECT_EQ (view.getEditor().getStatusLine().getText(), "The equation was saved.");
}

TEST_F (SynthesisLibrary, UnsavedTextIsNotLostWhenAnotherFileIsOpened)
{
    CompositeSynthesisView view;
    equationFile ("other.txt").replaceWithText ("cos(x)");
    view.openInEditor (equationFile ("expr.txt"));
    view.getEditor().getTextEditor().setText ("sin(3*x)");
    ASSERT_TRUE (view.hasUnsavedText());

    // The same file again, after the editor was closed: the typed text is still there.
    view.getEditor().getCloseButton().triggerClick();
    pumpMessages();
    view.openInEditor (equationFile ("expr.txt"));
    EXPECT_EQ (view.getEditor().getParentComponent(), &view);
    EXPECT_EQ (view.getEditor().getText(), "sin(3*x)");

    // Without a display no box can open, so waiting for an answer would fail; the test checks the
    // fallback and ends here.
    if (! isDisplayAvailable())
    {
        // No one can be asked: the text stays where it is.
        view.openInEditor (equationFile ("other.txt"));
        EXPECT_EQ (view.getEditedFile(), equationFile ("expr.txt"));
        EXPECT_EQ (view.getEditor().getText(), "sin(3*x)");
        return;
    }

    view.openInEditor (equationFile ("other.txt"));
    ASSERT_TRUE (answerQuestion ("Cancel"));
    EXPECT_EQ (view.getEditedFile(), equationFile ("expr.txt"));
    EXPECT_EQ (view.getEditor().getText(), "sin(3*x)");

    // The typed text is still unsaved after Cancel, so the same request asks again. Save has to
    // write expr.txt before the editor takes the text of the other file.
    view.openInEditor (equationFile ("other.txt"));
    ASSERT_TRUE (answerQuestion ("Save"));
    EXPECT_EQ (bytesOf (equationFile ("expr.txt")), "sin(3*x)");
    EXPECT_EQ (view.getEditedFile(), equationFile ("other.txt"));
    EXPECT_EQ (view.getEditor().getText(), "cos(x)");

    view.getEditor().getTextEditor().setText ("tan(x)");
    view.openInEditor (equationFile ("expr.txt"));
    ASSERT_TRUE (answerQuestion ("Discard"));
    EXPECT_EQ (bytesOf (equationFile ("other.txt")), "cos(x)");
    // This text now comes from the disk, where the earlier Save put it.
    EXPECT_EQ (view.getEditor().getText(), "sin(3*x)");
}

TEST_F (SynthesisLibrary, TheListsShareTheHeightAndTheEditorTakesTheBottomThirdUntilClosed)
{
    CompositeSynthesisView view;
    view.setSize (300, 600);
    // Each list gets half of the 600 pixels: 30 above it and 5 below leave 300 - 35 = 265, and the
    // second list starts at 300 + 30 = 330. The width is 300 less 5 on both sides.
    EXPECT_EQ (view.getBasicBrowser().getBounds(), juce::Rectangle<int> (5, 30, 290, 265));
    EXPECT_EQ (view.getAddButton().getBounds(), juce::Rectangle<int> (272, 302, 26, 21));
    EXPECT_EQ (view.getEquationsBrowser().getBounds(), juce::Rectangle<int> (5, 330, 290, 265));

    view.openInEditor (equationFile ("expr.txt"));
    // The editor's band is 600 / 3 = 200 high, from 400 down, and a margin of 5 all round gives
    // 405 and 190. The lists share the other 400, so each is 200 - 35 = 165 high and the second
    // starts at 230.
    EXPECT_EQ (view.getEditor().getBounds(), juce::Rectangle<int> (5, 405, 290, 190));
    EXPECT_EQ (view.getBasicBrowser().getBounds(), juce::Rectangle<int> (5, 30, 290, 165));
    EXPECT_EQ (view.getEquationsBrowser().getBounds(), juce::Rectangle<int> (5, 230, 290, 165));

    view.getEditor().getCloseButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (view.getEditor().getParentComponent(), nullptr);
    EXPECT_EQ (view.getEquationsBrowser().getBounds(), juce::Rectangle<int> (5, 330, 290, 265)) << "the band is given back";

    // By the same sums the width would be 8 - 10 = -2 and a list's height 10 - 35 = -25; both must
    // be cut off at 0.
    view.setSize (8, 20);   // too small for anything: sizes never go below 0
    EXPECT_EQ (view.getBasicBrowser().getWidth(), 0);
    EXPECT_EQ (view.getEquationsBrowser().getHeight(), 0);
}
