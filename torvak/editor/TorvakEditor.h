#pragma once

#include "TorvakControls.h"
#include "TorvakDrawing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class TorvakProcessor;
namespace torvak
{
class PedalView;
} // namespace torvak
namespace vantor
{
class PresetMatch;
class PresetPrompt;
struct PresetValues;
struct UserPresetFile;
} // namespace vantor

// Torvak's window: a neon-lit board of fixed base size, drawn in base pixels and scaled
// as a whole to fit the window. FRONT shows three big knobs, CONSOLE ten small ones laid
// out as a signal-flow rack, PEDALS every other control stage by stage (TorvakPedalView.h);
// compact mode drops most of the title. The top bar names the preset the sound is.
class TorvakEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    class KnobLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                              float startAngle, float endAngle, juce::Slider& slider) override;

        juce::Colour accent { 0xffe8203a };
    };

    struct Knob : juce::Slider
    {
        juce::String label;
        bool consoleOnly = false;
        juce::String parameterID; // the parameter its attachment moves
    };

    // The scaled drawing surface; every knob and button lives on it.
    class Board : public juce::Component
    {
    public:
        explicit Board(TorvakEditor& e) : editor(e) {}
        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;

    private:
        TorvakEditor& editor;
    };

    explicit TorvakEditor(TorvakProcessor& p);
    ~TorvakEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    void relayout();
    void applyScale();
    void setView(int newView);
    void setCompact(bool shouldBeCompact);
    void addKnob(Knob& knob, const juce::String& parameterID, const juce::String& label, bool consoleOnly);
    void showPresetMenu();
    // The factory presets, then the player's own (unreadable files greyed), the one the sound
    // is (or was before it changed) ticked; then saving, renaming and deleting.
    juce::PopupMenu presetMenu() const;
    void presetMenuChosen(int result);
    // Reads the player's presets again (menu opened, a preset saved, renamed or deleted).
    void rescanPresets();
    // Polled by the timer: the preset name in the top bar and the cabinet lamp.
    void refreshStatus();
    // What a timer tick repaints, in board pixels.
    juce::RectangleList<int> tickArea() const;

    // Every control that moves a parameter, with its parameter ID, in all views.
    std::vector<std::pair<juce::Component*, juce::String>> parameterControls();

    static constexpr int kPedals = 2; // the third view

    void buildTextures();
    void paintBoard(juce::Graphics& g);
    void paintBoardOver(juce::Graphics& g);
    void drawNeon(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                  juce::Colour colour, float intensity, bool bold);
    static void drawScrew(juce::Graphics& g, float x, float y);
    static juce::Font stencil(float size);

    // The two cached textures, rendered from fixed seeds so a size always gives the same
    // pixels. An invalid floor image leaves the photo and its tint out.
    static juce::Image renderBackground(int width, int height, const juce::Image& floor);
    static juce::Image renderOverlay(int width, int height);
    static juce::Image floorImage(); // the embedded floor photo, decoded through the image cache

private:
    friend struct TorvakEditorAccess; // lets the tests read the animation and layout state

    KnobLAF knobLook;
    TorvakProcessor& processorRef;
    Knob dirt, blend, mix, drive, sub, growl, output, comp, fuzz, octave, bite;
    juce::TextButton viewButton { "CONSOLE" }, compactButton { "-" }, presetsButton { "PRESETS" };
    juce::TextButton pedalsButton { "PEDALS" };
    torvak::PresetName presetName;
    std::unique_ptr<torvak::PedalView> pedals;
    std::unique_ptr<vantor::PresetMatch> presetMatch;
    std::vector<vantor::UserPresetFile> userFiles; // the folder as last read
    std::vector<vantor::PresetValues> presetList;  // factory, then readable user presets
    std::unique_ptr<vantor::PresetPrompt> prompt;  // the open name or delete dialog
    juce::TooltipWindow tooltips { this, 600 };
    juce::Image background, overlay;
    // Caches of what every frame draws the same way: the textures and the title glow at the
    // screen's pixel scale, and the strokes of the neon title and of the cables.
    juce::Image displayBackground, displayOverlay, glow;
    juce::Point<float> glowKey, cableKey;
    struct NeonStrokes
    {
        juce::String text;
        float fontHeight = 0;
        bool bold = false, visible = false;
        juce::Point<float> centre;
        std::array<juce::Path, 5> layers;
    } neonStrokes;
    std::array<torvak::draw::CableStrokes, 2> cableStrokes; // the cables, then the trunk over them
    Board board { *this };
    float scale = 1.0f;
    int baseWidth = 420, baseHeight = 426;
    int view = 0;
    int viewBeforePedals = 0; // where the lit PEDALS button returns to
    bool compact = false;
    int presetBase = -1; // in presetList: the preset the sound is, or was before a control moved off it
    int statusTicks = 0;
    float breath = 0.0f;
    float breathPhase = 0.0f;
    float flicker = 1.0f;
    float lampPhase = 0.0f;
    int flickerCountdown = 120;
    int flickerStep = -1;
    int flickerLength = 0;
    juce::Random random;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    float knobAreaTop() const noexcept; // d of the current view and mode
    std::array<Knob*, 11> allKnobs() { return { &dirt, &blend, &mix, &drive, &sub, &growl, &output, &comp, &fuzz, &octave, &bite }; }
    void drawTexture(juce::Graphics& g, const juce::Image& texture, juce::Image& display, bool opaque,
                     const std::function<void(juce::Graphics&)>& paintOnTop = {});
    void placeTopBar(int width, float c);
    void refreshPresetName();
    void openPrompt(std::unique_ptr<vantor::PresetPrompt> newPrompt);
    void refreshCabLamp();
    void drawTitleGlow(juce::Graphics& g, float u, float v, float strength);
    void paintPlate(juce::Graphics& g, float d);
    void paintRack(juce::Graphics& g, float c, float d);
    void paintKnobCaptions(juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TorvakEditor)
};
