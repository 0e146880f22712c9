#include "HalcyraEditor.h"

#include "BinaryData.h" // namespace HalcyraData
#include "vantor/ProgramIcon.h"

#include "ChatBot.h"
#include "HalcyraPalette.h"
#include "VantorBrand.h"
#include "plugin/HalcyraProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kWidth = 452;
constexpr int kHeight = 344;
constexpr float kChatFontHeight = 13.5f;
// Room the log keeps free of text at its bottom for the typing indicator.
constexpr int kTypingStrip = 16;

const juce::Colour kDarkMenuBack { 0xff322f44 };
const juce::Colour kFaceOutline { 0xff9a7a12 };
const juce::Colour kFaceInk { 0xff3a2e08 };

const std::array<const char*, 4> kMenuLabels { "File", "Edit", "Insert", "People" };
constexpr std::array<float, 4> kFadeTargets { 42.0f, 62.0f, 80.0f, 94.0f };

constexpr const char* kGreeting1 = "hiiii welcome 2 the halcyra <3";
constexpr const char* kGreeting2 = "drop a sound on me n we'll make it dreamy k?";

juce::String bodyOf(const juce::String& line) { return line.fromFirstOccurrenceOf("|", false, false); }
bool isUserLine(const juce::String& line) { return line.startsWith("U|"); }
} // namespace

//==============================================================================
namespace halcyra
{
std::array<ChatRun, 2> chatRuns(const juce::String& line, const juce::String& userHandle, juce::Colour textColour)
{
    const bool fromUser = isUserLine(line);
    const auto body = bodyOf(line);
    ChatRun label { (fromUser ? userHandle : juce::String(kBotName)) + ": ", fromUser ? aim::buddyRed : aim::link,
                    true };
    ChatRun text { body, body.containsIgnoreCase(vantor::kMakerDomain) ? aim::link : textColour, false };
    return { label, text };
}

int yearForSlowed(double slowedPercent)
{
    const double year = roundHalfEven((slowedPercent - 50.0) / 50.0 * 8.0 + 2000.0);
    return juce::jlimit(1992, 2008, (int) year);
}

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
} // namespace halcyra

//==============================================================================
juce::String ChatLog::lineAtIndex(int index) const
{
    const auto text = getText();
    index = juce::jlimit(0, text.length(), index);
    const int start = text.substring(0, index).lastIndexOfChar('\n') + 1;
    int end = text.indexOf(index, "\n");
    if (end < 0)
        end = text.length();
    return text.substring(start, end);
}

void ChatLog::mouseUp(const juce::MouseEvent& e)
{
    juce::TextEditor::mouseUp(e);
    const auto line = lineAtIndex(getTextIndexAt(e.getPosition()));
    if (halcyra::lineOpensStore(line) && openUrl)
        openUrl(halcyra::kStoreAddress);
}

//==============================================================================
void MoodSelector::mouseDown(const juce::MouseEvent& e)
{
    const float cellWidth = (float) getWidth() / 6.0f;
    const int face = cellWidth > 0.0f ? juce::jlimit(0, 5, (int) std::floor((float) e.x / cellWidth)) : 0;
    if (onChange)
        onChange(face);
}

void MoodSelector::paint(juce::Graphics& g)
{
    const float w6 = (float) getWidth() / 6.0f;
    const float h = juce::jmax((float) getHeight() - 4.0f, 0.0f);
    for (int j = 0; j < 6; ++j)
        drawFace(g, { (float) j * w6 + 2.0f, 2.0f, juce::jmax(w6 - 4.0f, 0.0f), h }, j, j == selected);
}

void MoodSelector::drawFace(juce::Graphics& g, juce::Rectangle<float> r, int face, bool isSelected)
{
    const float m = 0.08f * r.getWidth();
    const auto inner = r.reduced(m);
    const float R = 0.5f * juce::jmin(r.getWidth() - 2.0f * m, r.getHeight() - 2.0f * m);
    const float cx = inner.getCentreX(), cy = inner.getCentreY();

    if (isSelected)
    {
        g.setColour(aim::link.withAlpha(0.18f));
        g.fillRoundedRectangle(r, 4.0f);
        const auto edge = r.reduced(0.5f);
        g.setColour(aim::link.withAlpha(0.85f));
        g.drawRoundedRectangle(edge.withSize(juce::jmax(edge.getWidth(), 0.0f), juce::jmax(edge.getHeight(), 0.0f)),
                               4.0f, 1.4f);
    }

    if (R <= 0.0f)
        return;

    const juce::Rectangle<float> disc(cx - R, cy - R, 2.0f * R, 2.0f * R);
    g.setColour(aim::smiley);
    g.fillEllipse(disc);
    g.setColour(kFaceOutline);
    g.drawEllipse(disc, 1.2f);

    g.setColour(kFaceInk);
    const float eyeR = 0.12f * R;
    const float eyeY = cy - 0.18f * R;
    g.fillEllipse(cx - 0.34f * R - eyeR, eyeY - eyeR, 2.0f * eyeR, 2.0f * eyeR);
    if (face == 5)
        g.drawLine(cx + 0.2f * R, eyeY, cx + 0.48f * R, eyeY, 0.1f * R);
    else
        g.fillEllipse(cx + 0.34f * R - eyeR, eyeY - eyeR, 2.0f * eyeR, 2.0f * eyeR);

    const float y = cy + 0.28f * R;
    const juce::PathStrokeType mouthStroke(0.14f * R, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path mouth;
    switch (face)
    {
        case 0:
            // The lower half of the ellipse, closed by its diameter: a wide open grin.
            mouth.addArc(cx - 0.5f * R, cy - 0.05f * R, R, 0.85f * R, juce::MathConstants<float>::halfPi,
                         1.5f * juce::MathConstants<float>::pi, true);
            mouth.closeSubPath();
            g.fillPath(mouth);
            break;
        case 1:
        case 5:
            mouth.startNewSubPath(cx - 0.5f * R, y - 0.12f * R);
            mouth.quadraticTo(cx, y + 0.32f * R, cx + 0.5f * R, y - 0.12f * R);
            g.strokePath(mouth, mouthStroke);
            break;
        case 2:
            g.fillRoundedRectangle(cx - 0.5f * R, y - 0.05f * R, R, 0.12f * R, 0.05f * R);
            break;
        case 3:
            mouth.startNewSubPath(cx - 0.5f * R, y + 0.22f * R);
            mouth.quadraticTo(cx, y - 0.24f * R, cx + 0.5f * R, y + 0.22f * R);
            g.strokePath(mouth, mouthStroke);
            break;
        case 4:
            g.drawEllipse(cx - 0.22f * R, y - 0.05f * R, 0.44f * R, 0.5f * R, 0.11f * R);
            break;
        default:
            break;
    }
}

//==============================================================================
TypingIndicator::TypingIndicator() { setInterceptsMouseClicks(false, false); }

void TypingIndicator::paint(juce::Graphics& g)
{
    g.setColour(aim::link);
    g.setFont(win95Font(11.0f, true));
    g.drawText("typing" + juce::String::repeatedString(".", dots), getLocalBounds(), juce::Justification::topLeft,
               false);
}

//==============================================================================
HalcyraEditor::HalcyraEditor(HalcyraProcessor& p)
    : AudioProcessorEditor(p),
      processor(p),
      randomInt([](int n) { return juce::Random::getSystemRandom().nextInt(n); }),
      schedule([this](int delayMs, std::function<void()> task) { scheduleOwned(delayMs, std::move(task)); })
{
    auto& state = processor.apvts.state;

    win95.setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    win95.setColour(juce::ComboBox::textColourId, juce::Colours::black);
    win95.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xffc0c0c0));
    win95.setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    win95.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff000080));
    win95.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    scheme = (int) state.getProperty("scheme", halcyra::kDefaultScheme);

    mix.setSliderStyle(juce::Slider::LinearHorizontal);
    mix.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    mix.setLookAndFeel(&uvMix);
    mix.setTitle("MIX");
    mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(processor.apvts, "mix", mix);

    for (int y = 2008; y >= 1992; --y)
        year.addItem(juce::String(y), y);
    year.onChange = [this] {
        const int id = year.getSelectedId();
        if (id >= 1992 && id <= 2008)
            setParamPct("slow", (float) (id - 2000) * 6.25f + 50.0f);
    };

    fade.addItemList({ "A little", "Some", "A lot", "Drowned" }, 1);
    fade.onChange = [this] {
        const int id = fade.getSelectedId();
        if (id >= 1 && id <= 4)
            setParamPct("float", kFadeTargets[(size_t) id - 1]);
    };

    for (auto* box : { &year, &fade })
    {
        box->setColour(juce::ComboBox::backgroundColourId, aim::pane);
        box->setColour(juce::ComboBox::textColourId, aim::ink);
        box->setColour(juce::ComboBox::outlineColourId, aim::chromeLo);
        box->setColour(juce::ComboBox::arrowColourId, aim::inkSoft);
        box->setLookAndFeel(&win95);
    }
    year.setTitle("YEAR");
    fade.setTitle("FADE");

    log.setMultiLine(true, true);
    log.setReadOnly(true);
    log.setCaretVisible(false);
    log.setScrollbarsShown(true);
    log.setPopupMenuEnabled(false);
    log.setBorder(juce::BorderSize<int>(1, 1, kTypingStrip + 1, 3));
    log.setColour(juce::TextEditor::backgroundColourId, aim::pane);
    log.setColour(juce::TextEditor::outlineColourId, aim::chromeLo);
    log.setColour(juce::TextEditor::textColourId, aim::ink);

    input.setMultiLine(false);
    input.setReturnKeyStartsNewLine(false);
    input.setEscapeAndReturnKeysConsumed(true);
    input.setWantsKeyboardFocus(true);
    input.setCaretVisible(true);
    input.setFont(win95Font(kChatFontHeight, false));
    input.setColour(juce::TextEditor::backgroundColourId, aim::pane);
    input.setColour(juce::TextEditor::outlineColourId, aim::chromeLo);
    input.setColour(juce::TextEditor::focusedOutlineColourId, aim::titleLo);
    input.setColour(juce::TextEditor::textColourId, aim::ink);
    input.setTextToShowWhenEmpty("type here and hit return...", aim::inkSoft);
    input.onReturnKey = [this] { sendMessage(); };

    send.setColour(juce::TextButton::buttonColourId, aim::sendGrn);
    send.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    send.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    send.onClick = [this] { sendMessage(); };

    moods.onChange = [this](int face) { applyMood(face); };
    launcher.onClick = [this] { launchSnake(); };

    snake.highScore = (int) state.getProperty("snakeHi", 0);
    snake.onHighScore = [this](int score) { processor.apvts.state.setProperty("snakeHi", score, nullptr); };
    snake.onClose = [this] { snake.setVisible(false); };

    addAndMakeVisible(log);
    addChildComponent(typingIndicator);
    addAndMakeVisible(input);
    addAndMakeVisible(mix);
    addAndMakeVisible(year);
    addAndMakeVisible(fade);
    addAndMakeVisible(send);
    addAndMakeVisible(moods);
    addAndMakeVisible(launcher);
    addChildComponent(snake);

    handle = processor.userHandle();
    lines = juce::StringArray::fromLines(state.getProperty("notes").toString());
    lines.removeEmptyStrings(true);
    if (lines.isEmpty())
    {
        lines.add(juce::String("S|") + kGreeting1);
        lines.add(juce::String("S|") + kGreeting2);
        storeNotes();
    }

    applyScheme();
    updateSelectors();
    startTimerHz(6);
    setSize(kWidth, kHeight);
}

HalcyraEditor::~HalcyraEditor()
{
    stopTimer();
    // A menu still open belongs to this window; it must not outlive it.
    juce::PopupMenu::dismissAllActiveMenus();
    mixAttachment.reset();
    mix.setLookAndFeel(nullptr);
    year.setLookAndFeel(nullptr);
    fade.setLookAndFeel(nullptr);
}

//==============================================================================
void HalcyraEditor::resized()
{
    titleBar = { 0, 0, 452, 26 };
    menuBar = { 0, 26, 452, 20 };
    chatArea = { 8, 50, 436, 148 };
    controlsStrip = { 0, 202, 452, 54 };
    inputArea = { 8, 260, 436, 30 };
    bottomBar = { 6, 294, 440, 44 };

    const auto menuFont = win95Font(12.0f, false);
    float x = 12.0f;
    for (size_t i = 0; i < kMenuLabels.size(); ++i)
    {
        const float w = menuFont.getStringWidthFloat(kMenuLabels[i]);
        menuRects[i] = { x - 5.0f, 26.0f, w + 10.0f, 20.0f };
        x += w + 18.0f;
    }

    const auto logArea = chatArea.reduced(2);
    log.setBounds(logArea.withSize(juce::jmax(0, logArea.getWidth()), juce::jmax(0, logArea.getHeight())));
    typingIndicator.setBounds(chatArea.getX() + 6, chatArea.getBottom() - 16, 90, 14);
    snake.setBounds(chatArea);
    input.setBounds(inputArea);

    moods.setBounds(8, 206, 176, 46);
    launcher.setBounds(controlsStrip.getRight() - 30, controlsStrip.getY() + 14, 26, 26);
    const int comboY = controlsStrip.getHeight() / 2 + controlsStrip.getY() - 8;
    year.setBounds(192, comboY, 80, 22);
    fade.setBounds(280, comboY, 100, 22);
    send.setBounds(360, bottomBar.getY() + 7, 82, 30);
    mix.setBounds(44, bottomBar.getY() + 12, 304, 20);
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
    for (size_t i = 0; i < kMenuLabels.size(); ++i)
        g.drawText(kMenuLabels[i], menuRects[i].translated(5.0f, 0.0f), juce::Justification::centredLeft, false);

    bevelBox(g, chatArea.toFloat(), false, paneColour);
    // The typing indicator itself is a child above the log (TypingIndicator).

    g.setColour(glassColour);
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
}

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

    const auto current = processor.userHandle();
    if (current != handle)
    {
        handle = current;
        renderConversation();
    }

    updateSelectors();
    typingIndicator.dots = (tick / 2) % 3 + 1;
    if (typing)
        typingIndicator.repaint();
    repaint(controlsStrip);
    repaint(bottomBar);
}

void HalcyraEditor::updateSelectors()
{
    auto& state = processor.apvts;
    if (auto* slow = state.getRawParameterValue("slow"))
    {
        const int y = halcyra::yearForSlowed(slow->load());
        if (year.getSelectedId() != y)
            year.setSelectedId(y, juce::dontSendNotification);
    }
    if (auto* amount = state.getRawParameterValue("float"))
    {
        const int item = halcyra::fadeItemForFloat(amount->load());
        if (fade.getSelectedId() != item)
            fade.setSelectedId(item, juce::dontSendNotification);
    }
}

//==============================================================================
void HalcyraEditor::setParamNormalised(const char* id, float normalised)
{
    if (auto* param = processor.apvts.getParameter(id))
    {
        param->beginChangeGesture();
        param->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
        param->endChangeGesture();
    }
}

void HalcyraEditor::setParamPct(const char* id, float percent) { setParamNormalised(id, percent * 0.01f); }

void HalcyraEditor::applyMood(int face)
{
    face = juce::jlimit(0, 5, face);
    const auto& row = halcyra::kVibes[(size_t) face];
    setParamNormalised("mood", (float) row.mood / 3.0f);
    setParamPct("float", row.floatPct);
    setParamPct("haze", row.hazePct);
    setParamPct("static", row.staticPct);
    setParamPct("mix", row.mixPct);
    setParamPct("statictone", row.staticTonePct);
    setParamPct("slow", row.slowPct);
    setParamPct("chorus", row.chorusPct);
    setParamNormalised("crt", row.crt ? 1.0f : 0.0f);
    setParamNormalised("noise", (float) row.noise / 3.0f);
    moods.selected = face;
    moods.repaint();
}

void HalcyraEditor::applyScheme()
{
    const auto& s = halcyra::schemeAt(scheme);
    textColour = juce::Colour(s.text);
    textSoftColour = textColour.withAlpha(0.7f);
    paneColour = juce::Colour(s.pane);
    glassColour = juce::Colour(s.glass);

    log.setColour(juce::TextEditor::backgroundColourId, paneColour);
    input.setColour(juce::TextEditor::backgroundColourId, paneColour);
    input.setColour(juce::TextEditor::textColourId, textColour);
    input.applyColourToAllText(textColour);

    const bool darkPane = paneColour.getPerceivedBrightness() < 0.5f;
    win95.setColour(juce::PopupMenu::backgroundColourId, darkPane ? kDarkMenuBack : juce::Colour(0xffc0c0c0));
    win95.setColour(juce::PopupMenu::textColourId, darkPane ? textColour : juce::Colours::black);

    renderConversation();
    repaint();
}

//==============================================================================
void HalcyraEditor::appendToLog(const juce::String& line)
{
    const auto insert = [this](const juce::String& text, juce::Colour colour, bool bold) {
        log.setFont(win95Font(kChatFontHeight, bold));
        log.setColour(juce::TextEditor::textColourId, colour);
        log.insertTextAtCaret(text);
    };

    log.moveCaretToEnd();
    if (! log.isEmpty())
        insert("\n", aim::ink, false);
    for (const auto& run : halcyra::chatRuns(line, handle, textColour))
        insert(run.text, run.colour, run.bold);
    log.moveCaretToEnd();
}

void HalcyraEditor::appendMessage(bool fromUser, const juce::String& text, bool save)
{
    const auto line = juce::String(fromUser ? "U|" : "S|") + text;
    lines.add(line);
    appendToLog(line);
    if (save)
        storeNotes();
}

void HalcyraEditor::renderConversation()
{
    log.clear();
    for (const auto& line : lines)
        appendToLog(line);
}

void HalcyraEditor::storeNotes() { processor.setNotes(lines.joinIntoString("\n")); }

void HalcyraEditor::restartConversation(const juce::String& botLine)
{
    lines.clear();
    lines.add("S|" + botLine);
    storeNotes();
    renderConversation();
}

juce::String HalcyraEditor::conversationText() const
{
    juce::String text;
    for (const auto& line : lines)
        text << (isUserLine(line) ? handle : juce::String(halcyra::kBotName)) << ": " << bodyOf(line) << "\n";
    return text;
}

//==============================================================================
juce::PopupMenu HalcyraEditor::buildFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "New chat");
    juce::PopupMenu presets;
    const auto& list = HalcyraProcessor::factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
        presets.addItem(200 + (int) i, list[i].name);
    menu.addSubMenu("Load preset", presets);
    menu.addSeparator();
    menu.addItem(2, "About Vantor '03...");
    return menu;
}

juce::PopupMenu HalcyraEditor::buildEditMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Clear chat");
    menu.addItem(2, "Copy conversation");
    menu.addItem(3, "Reset all controls");
    menu.addItem(4, "Surprise me (randomize)");
    menu.addSeparator();
    juce::PopupMenu schemes;
    for (size_t i = 0; i < halcyra::kSchemes.size(); ++i)
        schemes.addItem(300 + (int) i, halcyra::kSchemes[i].name, true, scheme == (int) i);
    menu.addSubMenu("Colour scheme", schemes);
    return menu;
}

juce::PopupMenu HalcyraEditor::buildInsertMenu()
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < halcyra::kMoodNames.size(); ++i)
        menu.addItem(1 + (int) i, juce::String("mood  ") + halcyra::kMoodNames[i]);
    menu.addSeparator();
    menu.addItem(99, "play Snake");
    return menu;
}

juce::PopupMenu HalcyraEditor::buildPeopleMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, juce::String(halcyra::kBotName) + "  -  Online", false);
    menu.addSeparator();
    menu.addItem(2, "Poke");
    menu.addItem(3, "Get info");
    return menu;
}

void HalcyraEditor::fileMenuChosen(int id)
{
    if (id == 1)
        restartConversation("new chat ~ drop a sound on me k? <3");
    else if (id == 2)
        botSay("sup im xXVantorxAudioXx, ur lil dreamcore memory machine. feed me sound n i make it a memory <3");
    else if (id >= 200)
        processor.applyPreset(id - 200);
}

void HalcyraEditor::editMenuChosen(int id)
{
    switch (id)
    {
        case 1:
            restartConversation("cleared ~ fresh memory, brb <3");
            break;
        case 2:
            juce::SystemClipboard::copyTextToClipboard(conversationText());
            botSay("copied our convo, keep it forever <3");
            break;
        case 3:
            processor.applyPreset(0);
            botSay("reset everything, clean slate ~");
            break;
        case 4:
        {
            auto& random = juce::Random::getSystemRandom();
            setParamPct("haze", 100.0f * random.nextFloat());
            setParamPct("float", 100.0f * random.nextFloat());
            setParamPct("static", 60.0f * random.nextFloat());
            botSay("rolled the dice, try this one ~");
            break;
        }
        default:
            if (id >= 300 && id < 300 + (int) halcyra::kSchemes.size())
            {
                scheme = id - 300;
                processor.apvts.state.setProperty("scheme", scheme, nullptr);
                applyScheme();
            }
            break;
    }
}

void HalcyraEditor::insertMenuChosen(int id)
{
    if (id >= 1 && id <= 6)
        applyMood(id - 1);
    else if (id == 99)
        launchSnake();
}

void HalcyraEditor::peopleMenuChosen(int id)
{
    if (id == 2)
        botSay("ow!! ok ok i'm here, whatchu wanna make ~");
    else if (id == 3)
        botSay("been online since '03. i turn sounds into memories <3");
}

void HalcyraEditor::showMenu(juce::PopupMenu menu, int labelIndex, void (HalcyraEditor::*chosen)(int))
{
    menu.setLookAndFeel(&win95);
    const auto target = localAreaToGlobal(menuRects[(size_t) labelIndex].getSmallestIntegerContainer());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(target),
                       [safe = juce::Component::SafePointer<HalcyraEditor>(this), chosen](int result) {
                           if (safe == nullptr || result == 0)
                               return;
                           (safe.getComponent()->*chosen)(result);
                       });
}

void HalcyraEditor::openFileMenu() { showMenu(buildFileMenu(), 0, &HalcyraEditor::fileMenuChosen); }
void HalcyraEditor::openEditMenu() { showMenu(buildEditMenu(), 1, &HalcyraEditor::editMenuChosen); }
void HalcyraEditor::openInsertMenu() { showMenu(buildInsertMenu(), 2, &HalcyraEditor::insertMenuChosen); }
void HalcyraEditor::openPeopleMenu() { showMenu(buildPeopleMenu(), 3, &HalcyraEditor::peopleMenuChosen); }

//==============================================================================
void HalcyraEditor::setTyping(bool isTyping)
{
    typing = isTyping;
    typingIndicator.setVisible(isTyping);
    repaint();
}

struct HalcyraEditor::PendingTask : juce::Timer
{
    double dueMs = 0.0;
    std::function<void()> task;
    bool done = false;

    void timerCallback() override
    {
        // The framework's timers may fire a few milliseconds early; a task that is not yet
        // due waits again for the rest, so a delay is never cut short.
        const double left = dueMs - juce::Time::getMillisecondCounterHiRes();
        if (left > 0.0)
        {
            startTimer(juce::jmax(1, (int) std::ceil(left)));
            return;
        }
        stopTimer();
        task();
        done = true;
    }
};

void HalcyraEditor::scheduleOwned(int delayMs, std::function<void()> task)
{
    pendingTasks.erase(std::remove_if(pendingTasks.begin(), pendingTasks.end(), [](const auto& t) { return t->done; }),
                       pendingTasks.end());
    auto pending = std::make_unique<PendingTask>();
    pending->dueMs = juce::Time::getMillisecondCounterHiRes() + delayMs;
    pending->task = std::move(task);
    pending->startTimer(juce::jmax(1, delayMs));
    pendingTasks.push_back(std::move(pending));
}

void HalcyraEditor::botSay(const juce::String& text)
{
    setTyping(true);
    const int delayMs = 1500 + randomInt(1700);
    schedule(delayMs, [safe = juce::Component::SafePointer<HalcyraEditor>(this), text] {
        // The window may have closed during the delay: the line is then dropped.
        if (auto* editor = safe.getComponent())
        {
            editor->setTyping(false);
            editor->appendMessage(false, text, true);
            editor->repaint();
        }
    });
}

juce::String HalcyraEditor::randomReply()
{
    return halcyra::kReplies[(size_t) randomInt((int) halcyra::kReplies.size())];
}

void HalcyraEditor::sendMessage()
{
    const auto text = input.getText().trim();
    if (text.isEmpty())
        return;

    appendMessage(true, text, true);
    input.clear();
    ++sentCount;

    if (sentCount % 4 != 0)
    {
        botSay(randomReply());
        return;
    }

    const int numPromos = (int) halcyra::kPromos.size();
    int index = randomInt(numPromos);
    while (index == lastPromo)
        index = randomInt(numPromos);
    lastPromo = index;
    botSay(halcyra::kPromos[(size_t) index]);
}

void HalcyraEditor::launchSnake()
{
    snake.setBounds(chatArea);
    snake.setVisible(true);
    snake.toFront(true);
    snake.reset();
    snake.grabKeyboardFocus();
    snake.repaint();
}

void HalcyraEditor::parentHierarchyChanged()
{
    vantor::showProgramIcon(*this, HalcyraData::halcyra_png, HalcyraData::halcyra_pngSize);
}
