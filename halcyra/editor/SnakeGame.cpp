/*
 * Runs a snake game on a 17 by 12 grid, drawn in two LCD colours. A timer makes the moves, seven a
 * second, while key presses only set the direction that the next step will take. Steps, keys and
 * painting share the snake's cells, the food and the game-over flag, and each change to the board
 * asks for a repaint. A crash freezes the board until the space bar resets it. The launcher at the
 * end draws the icon and leaves clicks to its base class.
 */
#include "SnakeGame.h"

#include "HalcyraLookAndFeel.h"
#include "HalcyraPalette.h"

#include <algorithm>
#include <cmath>

SnakeGame::SnakeGame()
    : randomInt([](int n) { return juce::Random::getSystemRandom().nextInt(n); })
{
    closeButton.setColour(juce::TextButton::buttonColourId, kLcdInk);
    closeButton.setColour(juce::TextButton::textColourOffId, kLcd);
    // A click on the button must not take the keyboard away from the game.
    closeButton.setWantsKeyboardFocus(false);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    setWantsKeyboardFocus(true);
    addAndMakeVisible(closeButton);
    // The board is set up before the timer starts, and randomInt is already in place because
    // choosing the food calls it.
    reset();
    startTimerHz(kStepsPerSecond);
}

SnakeGame::~SnakeGame() { stopTimer(); }

// Starts a snake of three cells heading right, with its head at column 5. The high score is left
// alone, so it outlasts a retry.
void SnakeGame::reset()
{
    body = { { 5, 6 }, { 4, 6 }, { 3, 6 } };
    gameOver = false;
    lastDir = dir = { 1, 0 };
    score = 0;
    // Needs the new body in place, since the food must avoid it.
    placeFood();
}

bool SnakeGame::occupied(juce::Point<int> cell) const
{
    return std::find(body.begin(), body.end(), cell) != body.end();
}

void SnakeGame::placeFood()
{
    // The limit keeps a crowded grid from holding up the step. With a single free cell among the
    // 204, 200 draws still find it about 63 times in 100.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const int x = randomInt(kCols);
        const int y = randomInt(kRows);
        if (! occupied({ x, y }))
        {
            food = { x, y };
            return;
        }
    }
    // A snake that fills nearly the whole grid: the food stays where it was.
}

void SnakeGame::timerCallback()
{
    // A hidden game is paused, not ended: the timer keeps firing, but the state stays as it was.
    if (gameOver || ! isVisible())
        return;

    lastDir = dir;
    const auto head = body.front() + dir;

    // The tail cell counts as occupied even though it would move away on this step.
    if (head.x < 0 || head.x >= kCols || head.y < 0 || head.y >= kRows || occupied(head))
    {
        gameOver = true;
        repaint();
        return;
    }

    // A move adds a head and drops the tail, so the cells between never change. Heading right,
    // (5,6) (4,6) (3,6) becomes (6,6) (5,6) (4,6); if (6,6) held the food, (3,6) stays and the
    // snake is one longer.
    body.insert(body.begin(), head);
    if (head == food)
    {
        ++score;
        if (score > highScore)
        {
            highScore = score;
            if (onHighScore)
                onHighScore(highScore);
        }
        // Runs after the new head is in the body, so the next food cannot land on the cell just
        // eaten.
        placeFood();
    }
    else
    {
        body.pop_back();
    }
    repaint();
}

// Returns true only for keys it acted on; JUCE offers the others, refused turns included, to the
// parent component.
bool SnakeGame::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (gameOver && code == juce::KeyPress::spaceKey)
    {
        reset();
        repaint();
        return true;
    }

    // Turns are checked against the step last taken, so two presses within one step
    // cannot fold the snake back onto itself.
    if (code == juce::KeyPress::leftKey || code == 'a')
    {
        // A sideways turn needs a vertical last step. Moving right, a quick up then left sets up
        // and refuses left, because lastDir is still (1,0) until the timer steps.
        if (lastDir.x != 0)
            return false;
        dir = { -1, 0 };
        return true;
    }
    if (code == juce::KeyPress::rightKey || code == 'd')
    {
        if (lastDir.x != 0)
            return false;
        dir = { 1, 0 };
        return true;
    }
    if (code == juce::KeyPress::upKey || code == 'w')
    {
        if (lastDir.y != 0)
            return false;
        dir = { 0, -1 };
        return true;
    }
    if (code == juce::KeyPress::downKey || code == 's')
    {
        if (lastDir.y != 0)
            return false;
        dir = { 0, 1 };
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

// Takes the largest square cell that fits both ways and centres the grid in what is left. Bounds
// of 356 by 300 leave a playfield of 340 by 264; the cell is min(20, 22) = 20, and the 240 high
// grid starts at y = 28 + 12 = 40. Without any area the cell is 0.
SnakeGame::Geometry SnakeGame::geometry() const
{
    const auto b = getLocalBounds().toFloat();
    Geometry geo;
    geo.playfield = { b.getX() + 8.0f, b.getY() + 28.0f, juce::jmax(b.getWidth() - 16.0f, 0.0f),
                      juce::jmax(b.getHeight() - 36.0f, 0.0f) };
    const auto& f = geo.playfield;
    geo.cell = (f.getWidth() > 0.0f && f.getHeight() > 0.0f)
                   ? juce::jmin(f.getWidth() / (float) kCols, f.getHeight() / (float) kRows)
                   : 0.0f;
    geo.origin = { f.getX() + (f.getWidth() - (float) kCols * geo.cell) / 2.0f,
                   f.getY() + (f.getHeight() - (float) kRows * geo.cell) / 2.0f };
    return geo;
}

void SnakeGame::paint(juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour(kLcd);
    g.fillRect(b);
    g.setColour(kLcdInk);
    g.drawRect(b, 2.0f);

    const auto geo = geometry();
    const float s = geo.cell;

    const int ix = (int) std::floor(b.getX()), iy = (int) std::floor(b.getY());
    g.setFont(win95Font(13.0f, true));
    g.drawText("SNAKE", juce::Rectangle<int>(ix + 8, iy + 3, 120, 16), juce::Justification::centredLeft, false);
    // Ends 30 pixels short of the right edge, clear of the close button, which begins at 24.
    g.drawText("score " + juce::String(score) + "   hi " + juce::String(highScore),
               juce::Rectangle<int>((int) std::floor(b.getRight()) - 190, iy + 3, 160, 16),
               juce::Justification::centredRight, false);

    // The walls: the playfield outside the grid is shaded and the grid framed, so the edge
    // the snake dies at is where the player sees one.
    const juce::Rectangle<float> grid(geo.origin.x, geo.origin.y, (float) kCols * s, (float) kRows * s);
    if (s > 0.0f)
    {
        g.setColour(kLcdInk.withAlpha(0.16f));
        g.fillRect(geo.playfield);
        g.setColour(kLcd);
        g.fillRect(grid);
        g.setColour(kLcdInk);
        // The frame lies outside the grid, so it does not cover the edge cells.
        g.drawRect(grid.expanded(2.0f), 1.5f);
    }

    // The margin keeps neighbouring segments visibly apart: a 20 pixel cell gets 2.4 on each side
    // and a square of 15.2.
    const float inset = 0.12f * s;
    const float q = s - 2.0f * inset;
    const auto cellSquare = [&](juce::Point<int> c) {
        return juce::Rectangle<float>(geo.origin.x + (float) c.x * s + inset, geo.origin.y + (float) c.y * s + inset,
                                      juce::jmax(q, 0.0f), juce::jmax(q, 0.0f));
    };
    for (const auto& c : body)
        g.fillRect(cellSquare(c));
    g.fillEllipse(cellSquare(food));

    if (gameOver)
    {
        // A translucent veil over the finished board keeps the crash visible behind the message.
        g.setColour(kLcd.withAlpha(0.7f));
        g.fillRect(geo.playfield);
        g.setColour(kLcdInk);
        const auto field = geo.playfield.toNearestInt();
        g.setFont(win95Font(16.0f, true));
        g.drawText("GAME OVER", field, juce::Justification::centred, false);
        g.setFont(win95Font(11.0f, false));
        g.drawText("press space to retry", field.translated(0, 22), juce::Justification::centred, false);
    }
}

void SnakeGame::resized() { closeButton.setBounds(getWidth() - 24, 4, 20, 18); }

//==============================================================================
SnakeLauncher::SnakeLauncher() : StripButton("play Snake") {}

// All offsets are fractions of the icon's shorter side, so the drawing scales with the button. The
// head's circle is centred almost on the end of the curve, which joins it to the body.
void SnakeLauncher::paint(juce::Graphics& g)
{
    const auto box = iconArea(g, aim::link);
    const float s = juce::jmin(box.getWidth(), box.getHeight());
    const float cx = box.getCentreX(), cy = box.getCentreY();

    juce::Path snake;
    snake.startNewSubPath(cx - 0.34f * s, cy + 0.2f * s);
    snake.cubicTo(cx - 0.34f * s, cy - 0.28f * s, cx + 0.1f * s, cy + 0.34f * s, cx + 0.18f * s, cy - 0.16f * s);
    g.setColour(aim::snakeGrn);
    g.strokePath(snake, juce::PathStrokeType(0.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse(cx + 0.1f * s, cy - 0.3f * s, 0.26f * s, 0.26f * s);
    g.setColour(juce::Colours::white);
    g.fillEllipse(cx + 0.24f * s, cy - 0.24f * s, 0.07f * s, 0.07f * s);
}
