// Scratch: a test added to this folder runs without a change to a CMake file.
#include <gtest/gtest.h>

TEST(Rascunho, Roda) { EXPECT_TRUE(true); }
