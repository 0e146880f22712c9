/*
 * Opens a plug-in's editor in a desktop window for a set time, optionally resizes it and saves a
 * picture, and reports its sizes. Everything happens in one blocking call on the message thread,
 * which pumps messages itself at the points where the editor needs to attach, paint or clean up.
 */
#include "EditorWindow.h"

#include "HostError.h"
#include "X11Capture.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vantor::host
{
namespace
{
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow(const juce::String& title)
        : DocumentWindow(title, juce::Colours::black, DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
    }
    // Only sets a flag: showEditor owns the window, so it must not be deleted here.
    void closeButtonPressed() override { closed = true; }
    bool closed = false;
};

void runLoop(int ms)
{
    if (ms > 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

bool saveScreenshot(juce::Component& window, const juce::File& file)
{
    CapturedPixels px;
    if (! captureX11Window((unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(), px))
        return false;
    // The image is not cleared first because the loop writes every pixel. Pixels are stored row by
    // row, so at width 800 the one at x 5, y 2 is number 1605.
    juce::Image img(juce::Image::ARGB, px.width, px.height, false);
    {
        juce::Image::BitmapData bits(img, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                bits.setPixelColour(x, y, juce::Colour(px.argb[(size_t) y * (size_t) px.width + (size_t) x]));
    }
    // The stream appends to an existing file, so the old one is removed first; otherwise the new
    // PNG would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream(img, out);
}
} // namespace

EditorResult showEditor(juce::AudioPluginInstance& plugin, const EditorOptions& options)
{
    installX11ErrorHandler();
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        throw HostError("no display to open an editor on (is DISPLAY set?)");
    if (! plugin.hasEditor())
        throw HostError(plugin.getName() + " has no editor");

    // The caller owns the returned editor. The window is declared later, so on a throw it is
    // destroyed before the editor it shows.
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
        throw HostError(plugin.getName() + " did not create its editor");

    EditorResult result;
    result.initialWidth = editor->getWidth();
    result.initialHeight = editor->getHeight();

    auto window = std::make_unique<HostWindow>(plugin.getName());
    // The window takes its size from the editor but does not own it, which leaves deletion to the
    // unique_ptr above.
    window->setContentNonOwned(editor.get(), true);
    window->setResizable(editor->isResizable(), false);
    window->setTopLeftPosition(40, 40);
    window->setVisible(true);
    window->toFront(true);

    if (options.width > 0 && options.height > 0)
    {
        runLoop(200); // let the plug-in's view attach before it is asked to resize
        editor->setSize(options.width, options.height);
    }
    runLoop(options.showMilliseconds);

    if (options.screenshot != juce::File())
    {
        result.screenshotSaved = saveScreenshot(*window, options.screenshot);
        if (! result.screenshotSaved)
            throw HostError("cannot save a screenshot to " + options.screenshot.getFullPathName());
    }
    // Read again because the plug-in may have adjusted or refused the requested size.
    result.width = editor->getWidth();
    result.height = editor->getHeight();

    // The editor is detached before the window goes, then deleted itself, and the final loop lets
    // messages still queued by the teardown run.
    window->clearContentComponent();
    window = nullptr;
    editor = nullptr;
    runLoop(100);
    return result;
}
} // namespace vantor::host
