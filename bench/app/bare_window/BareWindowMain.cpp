// The idle benchmark's anchor: a JUCE application with one empty window, as large as the
// program's main window and with the same kind of title bar, built against the same JUCE. What
// it costs at rest is what any JUCE program costs at rest on this machine.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow() : DocumentWindow ("Bare window", juce::Colour (0xffd3d3d3), DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (auto* peer = getPeer())
            area = peer->getFrameSize().subtractedFrom (area);
        centreWithSize (area.getWidth(), area.getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class BareWindowApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Bare window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    void initialise (const juce::String&) override      { window = std::make_unique<BareWindow>(); }
    void shutdown() override                            { window.reset(); }

private:
    std::unique_ptr<BareWindow> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
