#pragma once
// The conversation view: the newest stored lines, each laid out once (wrapped at spaces,
// and inside a word too long for a line) and painted only while it is in sight. Colours
// are applied when painting, so a scheme change lays nothing out again.
#include "WebLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace halcyra
{
// One styled stretch of a conversation line in the log.
struct ChatRun
{
    juce::String text;
    juce::Colour colour;
    bool bold = false;
};

// The colours a scheme gives the log.
struct ChatColours
{
    juce::Colour pane, text, userName, link;
};

// The label and the body of a stored line ("U|..." from the user, anything else from the bot).
std::array<ChatRun, 2> chatRuns(const juce::String& line, const juce::String& userHandle, const ChatColours& colours);
} // namespace halcyra

class ChatLog : public juce::Component
{
public:
    ChatLog();
    ~ChatLog() override;

    // The lines to show, oldest first. Lines kept from the last call keep their layout, so
    // one more line at the end costs one layout, not the whole log.
    void setLines(const juce::StringArray& lines);
    void setHandle(const juce::String& userHandle);
    void setColours(const halcyra::ChatColours& colours);
    const halcyra::ChatColours& getColours() const { return colours; }
    // Room at the bottom that the lines scroll clear of (the typing indicator's).
    void setBottomStrip(int height);

    int getNumLines() const { return (int) entries.size(); }
    // The shown text, one "label: body" per line, as the conversation reads.
    juce::String getText() const;
    // Where a line sits, in this component's coordinates (scrolled as shown).
    juce::Rectangle<int> getLineBounds(int index) const;
    juce::Rectangle<int> getViewArea() const;
    // The labelled line under a point of this component, or -1.
    int lineAt(juce::Point<int> position) const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& e) override;

    halcyra::UrlOpener openUrl = halcyra::openInDesktopBrowser;

private:
    struct Entry;
    class Lines;

    void layOut(Entry& entry) const;
    void relayoutAll();
    void updateContentSize(bool scrollToEnd);
    float wrapWidth() const;

    std::vector<std::unique_ptr<Entry>> entries;
    juce::String handle { "you" };
    halcyra::ChatColours colours;
    int bottomStrip = 0;
    std::unique_ptr<Lines> lines;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChatLog)
};

// "typing..." drawn in the log's bottom strip while the bot is writing.
class TypingIndicator : public juce::Component
{
public:
    TypingIndicator();
    void paint(juce::Graphics& g) override;

    int dots = 1;
    juce::Colour colour;
};
