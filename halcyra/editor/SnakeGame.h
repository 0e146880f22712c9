#pragma once
// The snake game hidden in the chat window, and the icon that starts it.
#include "StripButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// LCD colours of the game screen.
inline const juce::Colour kLcd { 0xff9bb00e };
inline const juce::Colour kLcdInk { 0xff20300a };

class SnakeGame : public juce::Component, private juce::Timer
{
public:
    static constexpr int kCols = 17;
    static constexpr int kRows = 12;
    static constexpr int kStepsPerSecond = 7;

    SnakeGame();
    ~SnakeGame() override;

    void reset();
    void placeFood();
    void timerCallback() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // The square-celled grid centred in the playfield below the header.
    struct Geometry
    {
        juce::Rectangle<float> playfield;
        float cell = 0.0f;
        juce::Point<float> origin;
    };
    Geometry geometry() const;

    std::function<void()> onClose;
    std::function<void(int)> onHighScore;
    // Uniform integer in [0, n); the shared system generator unless a test replaces it.
    std::function<int(int)> randomInt;

    std::vector<juce::Point<int>> body; // head first
    juce::Point<int> lastDir { 1, 0 };
    juce::Point<int> dir { 1, 0 };
    juce::Point<int> food { 8, 6 };
    int score = 0;
    int highScore = 0;
    bool gameOver = false;
    juce::TextButton closeButton { "x" };

private:
    bool occupied(juce::Point<int> cell) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnakeGame)
};

class SnakeLauncher : public StripButton
{
public:
    SnakeLauncher();

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnakeLauncher)
};
