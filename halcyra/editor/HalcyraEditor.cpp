/*
 * Builds and draws the chat window and keeps it in step with the processor. Conversation, scheme
 * and high score go round in a circle: an action writes them to the state tree, and the tree's
 * listener callbacks read them back for display. Changes arriving off the message thread wait for
 * an async update that reads everything again. Parameters take another path: controls write them
 * as host gestures, and a timer polls them to set the YEAR, FADE and mood selectors without
 * sending a change back. The listener must be registered before the first read, because an empty
 * conversation is filled by storing a greeting.
 */
#include "HalcyraEditor.h"

#include "BinaryData.h" // namespace HalcyraData
#include "vantor/ProgramIcon.h"

#include "ChatBot.h"
#include "Conversation.h"
#include "HalcyraPalette.h"
#include "plugin/HalcyraProcessor.h"

#include <cmath>

namespace
{
namespace conv = halcyra::conversation;

// resized() and paint() place the parts with fixed numbers made for this size, so changing either
// value means reworking that layout as well.
constexpr int kWidth = 452;
constexpr int kHeight = 344;
constexpr float kChatFontHeight = 13.5f;
// Room the log keeps free of text at its bottom for the typing indicator.
constexpr int kTypingStrip = 16;
// A track name from the host is shown in every user label; a long one is cut.
constexpr int kMaxHandleChars = 40;

// Menu background for schemes whose chat pane is dark; applyScheme() pairs it with the scheme's
// own text colour.
const juce::Colour kDarkMenuBack { 0xff322f44 };

// The order is shared: menuRects, mouseUp() and the open...Menu() functions use the same indices 0
// to 3.
const std::array<const char*, 4> kMenuLabels { "File", "Edit", "Insert", "People" };
// The Float percentages that FADE items 1 to 4 set. fadeItemForFloat() searches the same table, so
// a value set by an item leads back to that item.
constexpr std::array<float, 4> kFadeTargets { 42.0f, 62.0f, 80.0f, 94.0f };

constexpr const char* kGreeting1 = "hiiii welcome 2 the halcyra <3";
constexpr const char* kGreeting2 = "drop a sound on me n we'll make it dreamy k?";

// Properties on the root of the state. Saved states carry these names, so renaming one would leave
// its saved value unread.
const juce::Identifier kNotes { "notes" }, kScheme { "scheme" }, kSnakeHi { "snakeHi" };

// A name of 41 characters becomes its first 37 plus three dots, 40 in all. Both the constructor
// and the timer store the cut form, so comparing cut names finds real changes only.
juce::String boundedHandle(const juce::String& name)
{
    return name.length() > kMaxHandleChars ? name.substring(0, kMaxHandleChars - 3) + "..." : name;
}
} // namespace

//==============================================================================
namespace halcyra
{
// Slowed 50 is the year 2000 and each 6.25 points are one year: 75 gives 25 / 50 * 8 + 2000 =
// 2004. Values outside 0 to 100 stop at 1992 or 2008, the ends of the YEAR list. The reverse is in
// year.onChange.
int yearForSlowed(double slowedPercent)
{
    const double year = roundHalfEven((slowedPercent - 50.0) / 50.0 * 8.0 + 2000.0);
    return juce::jlimit(1992, 2008, (int) year);
}

// Returns a ComboBox id from 1 to 4, not an index. For example, 52 lies 10 from both 42 and 62,
// and the tie gives item 1; 75 lies 13 from 62 but 5 from 80 and gives item 3.
int fadeItemForFloat(double floatPercent)
{
    int item = 1;
    double best = std::abs(floatPercent - (double) kFadeTargets[0]);
    for (int i = 1; i < (int) kFadeTargets.size(); ++i)
    {
        const double d = std::abs(floatPercent - (double) kFadeTargets[(size_t) i]);
        if (d < best) // a tie keeps the lower item
        {
            best = d;
            item = i + 1;
        }
    }
    return item;
}

ChatColours chatColours(const Scheme& s)
{
    // Filled by position, so the order here has to follow ChatColours.
    return { juce::Colour(s.pane), juce::Colour(s.text), juce::Colour(s.userName), juce::Colour(s.link) };
}
} // namespace halcyra

//==============================================================================
HalcyraEditor::HalcyraEditor(HalcyraProcessor& p)
    : AudioProcessorEditor(p),
      processor(p),
      state(p.apvts.state),
      bot([this](const juce::String& text) { appendMessage(false, text); }, [this](bool on) { setTyping(on); }),
      prefs(p.apvts)
{
    // Starting colours. The popup background and text are replaced by applyScheme() before the
    // constructor ends; the highlight pair stays the same in every scheme.
    win95.setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    win95.setColour(juce::ComboBox::textColourId, juce::Colours::black);
    win95.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xffc0c0c0));
    win95.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    win95.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff000080));
    win95.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    mix.setSliderStyle(juce::Slider::LinearHorizontal);
    mix.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    mix.setLookAndFeel(&uvMix);
    mix.setTitle("MIX");
    // From here the slider and the "mix" parameter follow each other, so MIX needs no polling in
    // updateSelectors().
    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.apvts, "mix", mix);
    // The percentage beside the slider is painted by drawBottomBar(), not by the slider, so it
    // needs its own repaint.
    mix.onValueChange = [this] { repaint(bottomBar); };

    // Each item's id is the year itself, so no table is needed between ids and years.
    for (int y = 2008; y >= 1992; --y)
        year.addItem(juce::String(y), y);
    // Runs for the user's choice only, as updateSelectors() selects without notification. 1995
    // gives -5 * 6.25 + 50 = 18.75 percent; 1992 gives 0 and 2008 gives 100. The range check drops
    // id 0, which means no selection.
    year.onChange = [this] {
        const int id = year.getSelectedId();
        if (id >= 1992 && id <= 2008)
            setParamPct("slow", (float) (id - 2000) * 6.25f + 50.0f);
    };

    // Ids count from 1, so the target of an item is at id - 1.
    fade.addItemList({ "A little", "Some", "A lot", "Drowned" }, 1);
    fade.onChange = [this] {
        const int id = fade.getSelectedId();
        if (id >= 1 && id <= 4)
            setParamPct("float", kFadeTargets[(size_t) id - 1]);
    };

    for (auto* box : { &year, &fade })
    {
        box->setColour(juce::ComboBox::outlineColourId, aim::chromeLo);
        box->setColour(juce::ComboBox::arrowColourId, aim::inkSoft);
        box->setLookAndFeel(&win95);
    }
    year.setTitle("YEAR");
    fade.setTitle("FADE");

    // The indicator covers the lowest 14 pixels of the log; the strip keeps text out from under
    // it.
    log.setBottomStrip(kTypingStrip);

    input.setMultiLine(false);
    input.setReturnKeyStartsNewLine(false);
    input.setEscapeAndReturnKeysConsumed(true);
    input.setWantsKeyboardFocus(true);
    input.setCaretVisible(true);
    input.setFont(win95Font(kChatFontHeight, false));
    // A paste longer than a message is cut here, before anything has to lay it out.
    input.setInputRestrictions(conv::kMaxBodyChars);
    input.setColour(juce::TextEditor::outlineColourId, aim::chromeLo);
    input.setColour(juce::TextEditor::focusedOutlineColourId, aim::titleLo);
    input.onReturnKey = [this] { sendMessage(); };

    send.setColour(juce::TextButton::buttonColourId, aim::sendGrn);
    send.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    send.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    send.onClick = [this] { sendMessage(); };

    moods.onChange = [this](int face) { applyMood(face); };
    launcher.onClick = [this] { launchSnake(); };
    prefsButton.onClick = [this] { openPreferences(); };

    // The score goes to the state only; the listener then copies it to snake.highScore. The
    // nullptr means no undo manager records it.
    snake.onHighScore = [this](int score) { state.setProperty(kSnakeHi, score, nullptr); };
    snake.onClose = [this] { snake.setVisible(false); };
    prefs.onClose = [this] { input.grabKeyboardFocus(); };

    // Later children lie above earlier ones: the typing indicator over the log, the game and the
    // Preferences dialog over everything else. Those added with addChildComponent() stay hidden
    // until they are needed.
    addAndMakeVisible(log);
    addChildComponent(typingIndicator);
    addAndMakeVisible(input);
    addAndMakeVisible(mix);
    addAndMakeVisible(year);
    addAndMakeVisible(fade);
    addAndMakeVisible(send);
    addAndMakeVisible(moods);
    addAndMakeVisible(prefsButton);
    addAndMakeVisible(launcher);
    addChildComponent(snake);
    addChildComponent(prefs);

    // Set before the conversation comes in, so the first user labels already carry the right name.
    handle = boundedHandle(processor.userHandle());
    log.setHandle(handle);
    // Laid out at its size before the conversation comes in, so each line is laid out once.
    setSize(kWidth, kHeight);
    // Listening has to start before followState(): with no conversation stored, showConversation()
    // only stores the greeting and relies on this listener to bring it to the log.
    state.addListener(this);
    followState();
    startTimerHz(6);
}

HalcyraEditor::~HalcyraEditor()
{
    // Removed before the pending update is cancelled; the other way round, a state change in
    // between could queue a new one.
    state.removeListener(this);
    cancelPendingUpdate();
    stopTimer();
    // A menu still open belongs to this window; it must not outlive it.
    juce::PopupMenu::dismissAllActiveMenus();
    // The attachment is registered with the slider as well as the parameter, so it goes while the
    // slider still exists.
    mixAttachment.reset();
    mix.setLookAndFeel(nullptr);
    year.setLookAndFeel(nullptr);
    fade.setLookAndFeel(nullptr);
}

//==============================================================================
void HalcyraEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Parameter entries below the root change all the time; only the root's window
    // properties matter here.
    if (tree != state || ! (property == kNotes || property == kScheme || property == kSnakeHi))
        return;
    // Components may be touched on the message thread only.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // A host may load a state on another thread; the window follows on its own.
        triggerAsyncUpdate();
        return;
    }
    // Runs inside the call that changed the property. A ValueTree reports only values that differ,
    // so choosing the scheme already in use does nothing here.
    if (property == kNotes)
        showConversation();
    else if (property == kScheme)
        showScheme();
    else
        snake.highScore = (int) state.getProperty(kSnakeHi, 0);
}

// A tree replaced as a whole sends no callback for each property, so everything is read anew.
void HalcyraEditor::valueTreeRedirected(juce::ValueTree&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        followState();
    else
        triggerAsyncUpdate();
}

// Several triggers may merge into one call and none says which property changed, hence the full
// read.
void HalcyraEditor::handleAsyncUpdate() { followState(); }

// The common path for start-up, a replaced tree and an async update. The selectors are set at once
// rather than at the next timer tick.
void HalcyraEditor::followState()
{
    snake.highScore = (int) state.getProperty(kSnakeHi, 0);
    showScheme();
    showConversation();
    updateSelectors();
}

void HalcyraEditor::showScheme()
{
    // The member is a copy for paint() and for the tick in the Edit menu; a state without the
    // property gets the default scheme.
    scheme = (int) state.getProperty(kScheme, halcyra::kDefaultScheme);
    applyScheme();
}

void HalcyraEditor::showConversation()
{
    // A missing property reads as an empty string and so yields no lines.
    const auto shown = conv::newestLines(state.getProperty(kNotes).toString(), conv::kShownLines);
    if (shown.isEmpty())
    {
        // Nothing to show (a first start, or a state without a conversation): the bot says
        // hello, and the greeting is stored, which brings it back here to be shown.
        processor.setNotes(juce::String("S|") + kGreeting1 + "\nS|" + kGreeting2);
        // The greeting has two lines with text, so the nested call takes the path below and the
        // recursion ends there. Going on from here would hand the log the empty list.
        return;
    }
    log.setLines(shown);
}

//==============================================================================
void HalcyraEditor::resized()
{
    // From top to bottom: title 0 to 26, menu 26 to 46, chat 50 to 198, controls 202 to 256, input
    // 260 to 290, bottom bar 294 to 338.
    titleBar = { 0, 0, 452, 26 };
    menuBar = { 0, 26, 452, 20 };
    chatArea = { 8, 50, 436, 148 };
    controlsStrip = { 0, 202, 452, 54 };
    inputArea = { 8, 260, 436, 30 };
    bottomBar = { 6, 294, 440, 44 };

    // Must be the font paint() uses for the labels, or the click areas no longer fit the text.
    // Each area reaches 5 pixels past its label on both sides, and a step of width + 18 leaves 8
    // pixels between neighbours.
    const auto menuFont = win95Font(12.0f, false);
    float x = 12.0f;
    for (size_t i = 0; i < kMenuLabels.size(); ++i)
    {
        const float w = menuFont.getStringWidthFloat(kMenuLabels[i]);
        menuRects[i] = { x - 5.0f, 26.0f, w + 10.0f, 20.0f };
        x += w + 18.0f;
    }

    // Two pixels in from each side, so the bevel painted around chatArea stays visible.
    const auto logArea = chatArea.reduced(2);
    log.setBounds(logArea.withSize(juce::jmax(0, logArea.getWidth()), juce::jmax(0, logArea.getHeight())));
    typingIndicator.setBounds(chatArea.getX() + 6, chatArea.getBottom() - 16, 90, 14);
    prefs.setBounds(30, 30, 392, 290);
    snake.setBounds(chatArea);
    input.setBounds(inputArea);

    moods.setBounds(8, 206, 176, 46);
    launcher.setBounds(controlsStrip.getRight() - 30, controlsStrip.getY() + 14, 26, 26);
    prefsButton.setBounds(launcher.getBounds().translated(-32, 0));
    // 54 / 2 + 202 - 8 = 221. The labels are painted 11 pixels higher, from 210, which is still
    // inside the strip that starts at 202.
    const int comboY = controlsStrip.getHeight() / 2 + controlsStrip.getY() - 8;
    year.setBounds(192, comboY, 80, 22);
    fade.setBounds(280, comboY, 100, 22);
    // The MIX value is painted from x = 316 to 356, so Send at 360 just clears it.
    send.setBounds(360, bottomBar.getY() + 7, 82, 30);
    // The meter leaves room at its right for the value.
    mix.setBounds(44, bottomBar.getY() + 12, 268, 20);
}

void HalcyraEditor::paint(juce::Graphics& g)
{
    const auto& s = halcyra::schemeAt(scheme);
    const float w = (float) getWidth(), h = (float) getHeight();

    juce::ColourGradient back(juce::Colour(s.bgTop), 0.0f, 0.0f, juce::Colour(s.bgBot), 0.0f, h, false);
    back.addColour(0.5, juce::Colour(s.bgMid));
    g.setGradientFill(back);
    g.fillRect(0.0f, 0.0f, w, h);

    const auto title = titleBar.toFloat();
    juce::ColourGradient bar(juce::Colour(s.titleA), title.getX(), 0.0f, juce::Colour(s.titleC), title.getRight(), 0.0f,
                             false);
    bar.addColour(0.5, juce::Colour(s.titleB));
    g.setGradientFill(bar);
    g.fillRect(title);

    g.setColour(aim::titleLo.darker(0.3f));
    g.fillRoundedRectangle(6.0f, 4.0f, 20.0f, 20.0f, 3.0f);
    drawRunningMan(g, { 8.0f, 6.0f, 16.0f, 16.0f });

    g.setColour(juce::Colours::white);
    g.setFont(win95Font(13.0f, true));
    g.drawText(juce::String(halcyra::kBotName) + "  -  Instant Message", juce::Rectangle<int>(32, 0, 340, 26),
               juce::Justification::centredLeft, false);

    // Window buttons: decoration only, the real window has its own frame.
    for (int i = 0; i < 3; ++i)
    {
        // The three boxes start at 386, 407 and 428; the last ends at 445, 7 pixels from the edge.
        const float bx = (float) (titleBar.getRight() - 66 + 21 * i);
        g.setColour(aim::chrome);
        g.fillRoundedRectangle(bx, 5.0f, 17.0f, 17.0f, 2.0f);
        g.setColour(aim::ink);
        if (i == 0)
            g.drawLine(bx + 4.0f, 17.0f, bx + 13.0f, 17.0f, 1.6f);
        else if (i == 1)
            g.drawRect(bx + 4.0f, 9.0f, 9.0f, 9.0f, 1.4f);
        else
        {
            g.drawLine(bx + 4.0f, 9.0f, bx + 13.0f, 18.0f, 1.4f);
            g.drawLine(bx + 13.0f, 9.0f, bx + 4.0f, 18.0f, 1.4f);
        }
    }

    g.setColour(glassColour);
    g.fillRect(menuBar);
    g.setColour(aim::chromeLo);
    g.fillRect(0, 46, getWidth(), 1);
    g.setColour(textColour);
    g.setFont(win95Font(12.0f, false));
    // Moving each click area right by 5 undoes the margin resized() gave it, so the text starts
    // where it was measured.
    for (size_t i = 0; i < kMenuLabels.size(); ++i)
        g.drawText(kMenuLabels[i], menuRects[i].translated(5.0f, 0.0f), juce::Justification::centredLeft, false);

    bevelBox(g, chatArea.toFloat(), false, paneColour);
    // The typing indicator is a child over the log's bottom strip (TypingIndicator).

    g.setColour(glassColour);
    // Filled before drawBottomBar(), which writes the YEAR and FADE labels onto this strip.
    g.fillRect(controlsStrip);
    drawBottomBar(g);
}

void HalcyraEditor::drawBottomBar(juce::Graphics& g)
{
    bevelBox(g, bottomBar.toFloat(), true, glassColour);
    g.setColour(textColour);
    g.setFont(win95Font(9.0f, true));
    g.drawText("YEAR", juce::Rectangle<int>(year.getX(), year.getY() - 11, year.getWidth(), 10),
               juce::Justification::centred, false);
    g.drawText("FADE", juce::Rectangle<int>(fade.getX(), fade.getY() - 11, fade.getWidth(), 10),
               juce::Justification::centred, false);
    g.setFont(win95Font(10.0f, true));
    g.drawText("MIX", juce::Rectangle<int>(8, 306, 34, 20), juce::Justification::centredLeft, false);
    g.drawText(halcyra::valueText(mix.getValue(), "%"), juce::Rectangle<int>(mix.getRight() + 4, 306, 40, 20),
               juce::Justification::centredLeft, false);
}

// All positions and line widths are fractions of the shorter side, so the figure scales with r; y
// grows downwards, so negative offsets from cy lie above the centre.
void HalcyraEditor::drawRunningMan(juce::Graphics& g, juce::Rectangle<float> r)
{
    const float m = juce::jmin(r.getWidth(), r.getHeight());
    const float cx = r.getCentreX(), cy = r.getCentreY();
    const auto stroke = [&](const juce::Path& path, float width) {
        g.strokePath(path, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    g.setColour(aim::runner);
    const float head = 0.24f * m;
    g.fillEllipse(cx - 0.1f * m - head / 2.0f, r.getY() + 0.04f * m, head, head);

    juce::Path body;
    body.startNewSubPath(cx, cy - 0.1f * m);
    body.lineTo(cx + 0.06f * m, cy + 0.16f * m);
    stroke(body, 0.11f * m);

    juce::Path legs;
    legs.startNewSubPath(cx - 0.14f * m, cy + 0.34f * m);
    legs.lineTo(cx + 0.06f * m, cy + 0.14f * m);
    legs.lineTo(cx + 0.2f * m, cy + 0.36f * m);
    stroke(legs, 0.1f * m);

    juce::Path arms;
    arms.startNewSubPath(cx - 0.16f * m, cy - 0.02f * m);
    arms.lineTo(cx + 0.02f * m, cy + 0.02f * m);
    arms.lineTo(cx + 0.2f * m, cy - 0.1f * m);
    stroke(arms, 0.09f * m);
}

void HalcyraEditor::mouseUp(const juce::MouseEvent& e)
{
    // The point of release counts, wherever the press began. Clicks on child components do not
    // arrive here.
    const auto pos = e.getPosition().toFloat();
    if (menuRects[0].contains(pos))
        openFileMenu();
    else if (menuRects[1].contains(pos))
        openEditMenu();
    else if (menuRects[2].contains(pos))
        openInsertMenu();
    else if (menuRects[3].contains(pos))
        openPeopleMenu();
}

void HalcyraEditor::timerCallback()
{
    ++tick;

    // Polled, because the name may change while the window is open.
    const auto current = boundedHandle(processor.userHandle());
    if (current != handle)
    {
        handle = current;
        log.setHandle(handle);
    }

    // The state listener ignores parameter entries, so this is how automation and presets reach
    // the selectors.
    updateSelectors();
    // At 6 ticks a second the count of dots changes every second tick: 1, 2, 3, then 1 again, a
    // full round each second.
    typingIndicator.dots = (tick / 2) % 3 + 1;
    if (bot.isTyping())
        typingIndicator.repaint();
    repaint(controlsStrip);
    repaint(bottomBar);
}

void HalcyraEditor::updateSelectors()
{
    auto& params = processor.apvts;
    if (auto* slow = params.getRawParameterValue("slow"))
    {
        const int y = halcyra::yearForSlowed(slow->load());
        // Selecting without notification matters: Slowed 60 shows as 2002, and a notification
        // would run year.onChange and move the parameter to 62.5.
        if (year.getSelectedId() != y)
            year.setSelectedId(y, juce::dontSendNotification);
    }
    if (auto* amount = params.getRawParameterValue("float"))
    {
        const int item = halcyra::fadeItemForFloat(amount->load());
        if (fade.getSelectedId() != item)
            fade.setSelectedId(item, juce::dontSendNotification);
    }
    // An unknown parameter id reads as 0.
    const auto plain = [&params](const char* id) {
        auto* v = params.getRawParameterValue(id);
        return v != nullptr ? v->load() : 0.0f;
    };
    moods.select(halcyra::faceForSound(plain, moods.selected));
}

//==============================================================================
void HalcyraEditor::setParamNormalised(const char* id, float normalised)
{
    if (auto* param = processor.apvts.getParameter(id))
    {
        // The gesture calls tell the host where a user's change begins and ends, so it can record
        // the change as automation. The value is in the 0 to 1 range, not in percent.
        param->beginChangeGesture();
        param->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
        param->endChangeGesture();
    }
}

// Treats the parameter's range as a straight 0 to 100, so 62.5 becomes 0.625.
void HalcyraEditor::setParamPct(const char* id, float percent) { setParamNormalised(id, percent * 0.01f); }

void HalcyraEditor::applyMood(int face)
{
    // Six faces, 0 to 5; a number outside is moved to the nearest end.
    face = juce::jlimit(0, 5, face);
    halcyra::applyVibe(face, [this](const char* id, float v) { setParamNormalised(id, v); });
    moods.select(face);
}

void HalcyraEditor::pickScheme(int index)
{
    // Stored first; the window takes its colours from the state like any other change.
    state.setProperty(kScheme, index, nullptr);
}

void HalcyraEditor::applyScheme()
{
    const auto& s = halcyra::schemeAt(scheme);
    textColour = juce::Colour(s.text);
    textSoftColour = textColour.withAlpha(0.7f);
    paneColour = juce::Colour(s.pane);
    glassColour = juce::Colour(s.glass);
    // Decides by the pane's brightness, not by a flag in the scheme, so a new scheme gets readable
    // menus and hint text without an entry here.
    const bool darkPane = paneColour.getPerceivedBrightness() < 0.5f;

    log.setColours(halcyra::chatColours(s));
    typingIndicator.colour = juce::Colour(s.link);
    moods.highlight = juce::Colour(s.link);
    prefsButton.ink = textColour;
    input.setColour(juce::TextEditor::backgroundColourId, paneColour);
    input.setColour(juce::TextEditor::textColourId, textColour);
    // setColour() affects text typed from now on; text already in the box has to be recoloured
    // separately.
    input.applyColourToAllText(textColour);
    input.setTextToShowWhenEmpty("type here and hit return...", darkPane ? textSoftColour : aim::inkSoft);
    for (auto* box : { &year, &fade })
    {
        box->setColour(juce::ComboBox::backgroundColourId, paneColour);
        box->setColour(juce::ComboBox::textColourId, textColour);
    }

    win95.setColour(juce::PopupMenu::backgroundColourId, darkPane ? kDarkMenuBack : juce::Colour(0xffc0c0c0));
    win95.setColour(juce::PopupMenu::textColourId, darkPane ? textColour : juce::Colours::black);
    prefs.setScheme(s);
    repaint();
}

//==============================================================================
void HalcyraEditor::appendMessage(bool fromUser, const juce::String& text)
{
    // Added to the conversation as the state holds it now, which the log then shows.
    processor.appendNote(conv::boundedLine(fromUser, text));
}

// Replaces the whole conversation. The line does not pass through boundedLine(), so callers give
// short text without line breaks. Storing one line rather than none also keeps the greeting from
// coming back.
void HalcyraEditor::restartConversation(const juce::String& botLine) { processor.setNotes("S|" + botLine); }

// Covers every kept line, not just those the log shows. User lines all get the present handle,
// even if the track had another name when they were written.
juce::String HalcyraEditor::conversationText() const
{
    juce::String text;
    for (const auto& line : conv::newestLines(state.getProperty(kNotes).toString(), conv::kKeptLines))
        text << (conv::isUserLine(line) ? handle : juce::String(halcyra::kBotName)) << ": " << conv::bodyOf(line)
             << "\n";
    return text;
}

//==============================================================================
void HalcyraEditor::setTyping(bool isTyping)
{
    typingIndicator.setVisible(isTyping);
    repaint();
}

void HalcyraEditor::sendMessage()
{
    // Text of spaces alone counts as empty: nothing is sent and the box is left as it is.
    const auto text = input.getText().trim();
    if (text.isEmpty())
        return;

    // Stored before the bot is asked, so the answer follows the message in the conversation.
    appendMessage(true, text);
    input.clear();
    bot.answerUserMessage();
}

void HalcyraEditor::launchSnake()
{
    snake.setBounds(chatArea);
    // Shown before it asks for the keyboard, since a hidden component cannot take the focus.
    snake.setVisible(true);
    snake.toFront(true);
    snake.reset();
    snake.grabKeyboardFocus();
    snake.repaint();
}

// Opens at the tab that was current last time.
void HalcyraEditor::openPreferences() { prefs.open(prefs.tabs().getCurrentTabIndex()); }

void HalcyraEditor::parentHierarchyChanged()
{
    // Done here and not in the constructor, where the editor has no window yet; JUCE calls this
    // when the editor is placed in one.
    vantor::showProgramIcon(*this, HalcyraData::halcyra_png, HalcyraData::halcyra_pngSize);
}
