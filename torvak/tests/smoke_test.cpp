/*
 * Constructs the processor on its own and checks its reported name.
 */
#include <gtest/gtest.h>
#include "plugin/TorvakProcessor.h"
TEST(Smoke, Creates) { TorvakProcessor p; EXPECT_EQ(p.getName(), juce::String("Torvak")); }
