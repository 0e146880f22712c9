/*
 * Drives the snake game by hand: tests set its fields, send key presses and call timerCallback for
 * each step, so no run waits for real time. The body is a list of cells with the head first, on a
 * grid of 17 columns and 12 rows where y grows downwards. The game on its own is tested for
 * movement, scoring, food and painting. A last test runs it inside the editor, following the high
 * score into the processor's state and back out in a second editor.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

using P = juce::Point<int>;
using Body = std::vector<P>;
using A = HalcyraEditorAccess;

namespace
{
// Script: arrow keys L R U D, letters a d w s, ' ' space, 'E' escape, 'x' an unused
// key, '.' one timer step. Returns one character per key: '1' used, '0' refused.
std::string play(SnakeGame& game, const std::string& script)
{
    std::string used;
    for (char c : script)
    {
        // A step adds nothing to the result, so the returned string lines up with the keys of the
        // script and not with its characters.
        if (c == '.')
        {
            game.timerCallback();
            continue;
        }
        // Letters go through as their own character code; only the capitals for arrows and escape,
        // and the space, are translated.
        int code = c;
        switch (c)
        {
            case 'L': code = juce::KeyPress::leftKey; break;
            case 'R': code = juce::KeyPress::rightKey; break;
            case 'U': code = juce::KeyPress::upKey; break;
            case 'D': code = juce::KeyPress::downKey; break;
            case 'E': code = juce::KeyPress::escapeKey; break;
            case ' ': code = juce::KeyPress::spaceKey; break;
            default: break;
        }
        used += game.keyPressed(juce::KeyPress(code)) ? '1' : '0';
    }
    return used;
}

// The game steps only while it is visible, so a test that expects movement starts from this. The
// size gives the same playfield that the geometry test measures.
struct Visible
{
    Visible() { game.setBounds(0, 0, 436, 148); game.setVisible(true); }
    SnakeGame game;
};
} // namespace

TEST(SnakeGame, ScriptedRuns)
{
    struct Case
    {
        const char* name;
        Body start;     // empty: the fresh run
        P heading;      // direction of the step that led to the start
        P food;
        std::string script;
        std::string keysUsed;
        Body end;
        bool over;
        int score;
    };
    // The body a new run starts with, both in a new game and after a retry.
    const Body fresh { { 5, 6 }, { 4, 6 }, { 3, 6 } };
    // A key is refused when it reverses the last step made, not the last key pressed. In "UL." the
    // snake last moved right, so L is refused although U was already taken; in "U.L." the step
    // between them makes L legal. In "ws." both are legal and the later one counts. Moving into
    // the tail's cell ends the run even though the tail would have moved on, and a step that ends
    // the run leaves the body as it was.
    const Case cases[] = {
        { "moves right", {}, { 1, 0 }, { 0, 0 }, "..", "", { { 7, 6 }, { 6, 6 }, { 5, 6 } }, false, 0 },
        { "no reversal", {}, { 1, 0 }, { 0, 0 }, "La.", "00", { { 6, 6 }, { 5, 6 }, { 4, 6 } }, false, 0 },
        { "up then left in one step turns up only", {}, { 1, 0 }, { 0, 0 }, "UL.", "10",
          { { 5, 5 }, { 5, 6 }, { 4, 6 } }, false, 0 },
        { "the later accepted press wins", {}, { 1, 0 }, { 0, 0 }, "ws.", "11", { { 5, 7 }, { 5, 6 }, { 4, 6 } },
          false, 0 },
        { "left after the turn", {}, { 1, 0 }, { 0, 0 }, "U.L.", "11", { { 4, 5 }, { 5, 5 }, { 5, 6 } }, false, 0 },
        { "tail cell ends the run", { { 5, 6 }, { 5, 7 }, { 4, 7 }, { 4, 6 } }, { 0, -1 }, { 0, 0 }, "L.", "1",
          { { 5, 6 }, { 5, 7 }, { 4, 7 }, { 4, 6 } }, true, 0 },
        { "right wall", { { 16, 3 }, { 15, 3 }, { 14, 3 } }, { 1, 0 }, { 0, 0 }, ".", "",
          { { 16, 3 }, { 15, 3 }, { 14, 3 } }, true, 0 },
        { "left wall", { { 0, 3 }, { 1, 3 }, { 2, 3 } }, { -1, 0 }, { 9, 9 }, ".", "", { { 0, 3 }, { 1, 3 }, { 2, 3 } },
          true, 0 },
        { "top wall", { { 4, 0 }, { 4, 1 }, { 4, 2 } }, { 0, -1 }, { 9, 9 }, ".", "", { { 4, 0 }, { 4, 1 }, { 4, 2 } },
          true, 0 },
        { "bottom wall", { { 4, 11 }, { 4, 10 }, { 4, 9 } }, { 0, 1 }, { 9, 9 }, ".", "",
          { { 4, 11 }, { 4, 10 }, { 4, 9 } }, true, 0 },
        { "eating grows by one", {}, { 1, 0 }, { 6, 6 }, ".", "", { { 6, 6 }, { 5, 6 }, { 4, 6 }, { 3, 6 } }, false, 1 },
        { "game over: steering is taken, nothing moves", { { 16, 3 }, { 15, 3 }, { 14, 3 } }, { 1, 0 }, { 0, 0 },
          ".U.xE", "101", { { 16, 3 }, { 15, 3 }, { 14, 3 } }, true, 0 },
        { "space retries only after game over", { { 16, 3 }, { 15, 3 }, { 14, 3 } }, { 1, 0 }, { 0, 0 }, " . ", "01",
          fresh, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Visible v;
        auto& game = v.game;
        int closes = 0;
        game.onClose = [&] { ++closes; };
        // An empty start keeps the body the game was built with.
        if (! c.start.empty())
            game.body = c.start;
        // lastDir has to match the heading too, since it decides which key counts as a reversal.
        game.lastDir = game.dir = c.heading;
        // Placed by hand, because food at a random cell could lie in the path and change the
        // length and score.
        game.food = c.food;

        EXPECT_EQ(play(game, c.script), c.keysUsed);
        EXPECT_EQ(game.body, c.end);
        EXPECT_EQ(game.gameOver, c.over);
        EXPECT_EQ(game.score, c.score);
        // Escape calls onClose once per press, also after the game is over.
        EXPECT_EQ(closes, (int) std::count(c.script.begin(), c.script.end(), 'E'));
    }
}

TEST(SnakeGame, StateAfterGameOverKeysAndRetry)
{
    Visible v;
    auto& game = v.game;
    game.highScore = 9;
    // The head is at the right wall and a new game heads right, so a single step ends the run.
    game.body = { { 16, 3 }, { 15, 3 }, { 14, 3 } };
    play(game, ".");
    ASSERT_TRUE(game.gameOver);
    play(game, "U");
    EXPECT_EQ(game.dir, P(0, -1)) << "steering still changes the direction";
    play(game, " ");
    EXPECT_FALSE(game.gameOver);
    EXPECT_EQ(game.body, (Body { { 5, 6 }, { 4, 6 }, { 3, 6 } }));
    // The U pressed after the game ended changed dir to up. A retry must put both directions back
    // to right, or the new run would start off upwards.
    EXPECT_EQ(game.dir, P(1, 0));
    EXPECT_EQ(game.lastDir, P(1, 0));
    EXPECT_EQ(game.highScore, 9) << "a new run keeps the high score";
}

TEST(SnakeGame, ScoreRaisesTheHighScoreOnlyWhenPassed)
{
    struct Case
    {
        int highBefore;
        int highAfter;
        std::vector<int> reported;
    };
    // The score reaches 1 in each case. It passes a high score of 0 and is reported; equal to 1 or
    // below 5, it changes nothing and onHighScore stays silent.
    for (const auto& c : { Case { 0, 1, { 1 } }, Case { 1, 1, {} }, Case { 5, 5, {} } })
    {
        Visible v;
        auto& game = v.game;
        std::vector<int> reported;
        game.onHighScore = [&](int h) { reported.push_back(h); };
        game.highScore = c.highBefore;
        // Right in front of the fresh head at (5, 6), so the one step eats it.
        game.food = { 6, 6 };
        play(game, ".");
        EXPECT_EQ(game.score, 1);
        EXPECT_EQ(game.highScore, c.highAfter);
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(std::count(game.body.begin(), game.body.end(), game.food), 0) << "new food off the snake";
    }
}

TEST(SnakeGame, FoodGoesToAFreeCellOrStaysPut)
{
    SnakeGame game;
    std::deque<int> draws;
    // Stands in for the random source. Each try asks for a column out of 17 and then a row out of
    // 12, so the draws below are read in pairs.
    game.randomInt = [&](int n) {
        EXPECT_TRUE(n == 17 || n == 12);
        // With the list used up, the answer is the head cell (5, 6), which is never free, so
        // surplus tries cannot move the food by luck.
        if (draws.empty())
            return n == 17 ? 5 : 6; // always the head cell
        const int d = draws.front();
        draws.pop_front();
        return d;
    };
    game.food = { 1, 1 };
    // Read as (4, 6) and (5, 6), both on the snake, then (12, 2), which is free and is taken.
    draws = { 4, 6, 5, 6, 12, 2 }; // two snake cells, then a free one
    game.placeFood();
    EXPECT_EQ(game.food, P(12, 2));

    int calls = 0;
    // Always answers (3, 6), the tail of the fresh snake. Each of the 200 tries makes two calls,
    // hence the 400 below; the limit keeps placeFood from looping for ever when it finds no free
    // cell.
    game.randomInt = [&](int n) { return ++calls, n == 17 ? 3 : 6; };
    game.placeFood();
    EXPECT_EQ(game.food, P(12, 2)) << "200 misses leave the food";
    EXPECT_EQ(calls, 400);
}

TEST(SnakeGame, HiddenGameDoesNotStep)
{
    // A JUCE component starts out invisible, and setBounds does not change that.
    SnakeGame game;
    game.setBounds(0, 0, 436, 148);
    game.timerCallback();
    EXPECT_EQ(game.body.front(), P(5, 6));
}

TEST(SnakeGame, PlayfieldGeometryAndPainting)
{
    Visible v;
    auto& game = v.game;
    const auto geo = game.geometry();
    // From 436 by 148, 8 px are left at the sides and bottom and 28 at the top: 436 - 16 = 420 and
    // 148 - 36 = 112.
    EXPECT_EQ(geo.playfield, juce::Rectangle<float>(8.0f, 28.0f, 420.0f, 112.0f));
    // Cells are square, so the tighter side decides: 112 / 12 is about 9.33, against 420 / 17,
    // about 24.7. The grid is then about 158.7 px wide and is centred, starting near x = 138.7.
    EXPECT_NEAR(geo.cell, 112.0f / 12.0f, 1e-4);
    EXPECT_NEAR(geo.origin.x, 8.0f + (420.0f - 17.0f * 112.0f / 12.0f) / 2.0f, 1e-3);
    EXPECT_NEAR(geo.origin.y, 28.0f, 1e-4);
    EXPECT_EQ(game.closeButton.getBounds(), juce::Rectangle<int>(412, 4, 20, 18));

    // The half cell moves the point from the cell's corner to its middle, away from the edges
    // where neighbouring colours could blend.
    const auto centreOf = [&](P cell) {
        return (geo.origin + juce::Point<float>(((float) cell.x + 0.5f) * geo.cell, ((float) cell.y + 0.5f) * geo.cell))
            .toInt();
    };
    game.food = { 12, 2 };
    auto img = game.createComponentSnapshot(game.getLocalBounds());
    for (const auto& cell : game.body)
        EXPECT_EQ(img.getPixelAt(centreOf(cell).x, centreOf(cell).y), kLcdInk);
    EXPECT_EQ(img.getPixelAt(centreOf({ 12, 2 }).x, centreOf({ 12, 2 }).y), kLcdInk) << "food";
    EXPECT_EQ(img.getPixelAt(centreOf({ 8, 8 }).x, centreOf({ 8, 8 }).y), kLcd);
    EXPECT_EQ(img.getPixelAt(0, 70), kLcdInk) << "outline";
    // The walls the snake dies at are drawn: the grid framed (a line centred 1.25 pixels
    // outside its edge), the playfield beside it shaded.
    const int midX = centreOf({ 8, 0 }).x, midY = centreOf({ 0, 6 }).y;
    const float left = geo.origin.x, top = geo.origin.y;
    const float right = left + 17.0f * geo.cell, bottom = top + 12.0f * geo.cell;
    // The left edge is near 138.67, so the wall's line is centred at 137.42 and pixel 137 is read.
    // The right wall is read at 298 in the same way, the top at 26 and the bottom at 141.
    EXPECT_EQ(img.getPixelAt((int) std::floor(left - 1.25f), midY), kLcdInk) << "left wall";
    EXPECT_EQ(img.getPixelAt((int) std::floor(right + 1.25f), midY), kLcdInk) << "right wall";
    EXPECT_EQ(img.getPixelAt(midX, (int) std::floor(top - 1.25f)), kLcdInk) << "top wall";
    EXPECT_EQ(img.getPixelAt(midX, (int) std::floor(bottom + 1.25f)), kLcdInk) << "bottom wall";
    // x = 40 is inside the playfield, which starts at 8, but well left of the grid.
    EXPECT_NE(img.getPixelAt(40, midY), kLcd) << "outside the grid";

    game.gameOver = true;
    img = game.createComponentSnapshot(game.getLocalBounds());
    // The snake's ink with the background colour laid over it at 70 percent.
    const auto faint = kLcdInk.overlaidWith(kLcd.withAlpha(0.7f));
    const auto tail = centreOf(game.body.back());
    EXPECT_NEAR(img.getPixelAt(tail.x, tail.y).getGreen(), faint.getGreen(), 3) << "snake shows faintly";
}

//==============================================================================
TEST(SnakeInEditor, LaunchCloseAndHighScoreInState)
{
    halcyratest::OpenEditor w;
    auto& snake = A::snake(w.e());
    EXPECT_FALSE(snake.isVisible());

    A::insertMenu(w.e(), 99);
    EXPECT_TRUE(snake.isVisible());
    EXPECT_EQ(snake.getBounds(), A::chatArea(w.e()));
    // JUCE paints children in order, so the last one is in front of the others.
    EXPECT_EQ(w.e().getIndexOfChildComponent(&snake), w.e().getNumChildComponents() - 1) << "in front";

    // A fresh run heads right, so food one cell to the right of the head is eaten by the next
    // step.
    snake.food = snake.body.front() + P(1, 0);
    snake.timerCallback();
    // Read before the game is closed, so the score has to be stored when it is made and not on
    // closing.
    EXPECT_EQ((int) w.processor->apvts.state.getProperty("snakeHi"), 1) << "stored at once";

    play(snake, "E");
    EXPECT_FALSE(snake.isVisible());

    // The launcher opens a fresh run; the "x" button closes it.
    auto& launcher = A::launcher(w.e());
    launcher.mouseUp(halcyratest::mouseAt(launcher, { 10.0f, 10.0f }));
    EXPECT_TRUE(snake.isVisible());
    // The earlier run had scored 1 and grown to four cells. Opening the game again resets both but
    // keeps the high score.
    EXPECT_EQ(snake.score, 0);
    EXPECT_EQ(snake.body.size(), 3u);
    EXPECT_EQ(snake.highScore, 1);
    snake.closeButton.onClick();
    EXPECT_FALSE(snake.isVisible());

    // Taken out before the editor closes, so the same processor and its state go on to the second
    // editor. The references above belong to the first editor and must not be used after it
    // closes.
    auto processor = std::move(w.processor);
    w.close();
    halcyratest::OpenEditor again(std::move(processor));
    EXPECT_EQ(A::snake(again.e()).highScore, 1);
}
