#pragma once

#include <string_view>

namespace zelvor {

// The game's own numbers and texts, each written once. The game plays by them; its tests, the
// end-to-end suite and the benchmarks read them from here, so a change to one of them is made in one
// line. Nothing here needs more than the standard library, so any program of the project may read it.

// The board: ten rows of five blocks. Each board makes its paddle first, then its blocks row by row
// from the top, so on the program's first board the blocks follow the paddle's id.
inline constexpr int boardRows = 10;
inline constexpr int boardColumns = 5;
inline constexpr int blocksOnBoard = boardRows * boardColumns;
inline constexpr int firstPaddleId = 1;
inline constexpr int firstBlockId = firstPaddleId + 1;

// The ball flies ballStep pixels along its heading once at least ballIntervalMs have passed since its
// last step.
inline constexpr int ballStep = 4;
inline constexpr int ballIntervalMs = 10;

// A held arrow moves the paddle paddleStep pixels once more than paddleIntervalMs have passed since
// the last steering check.
inline constexpr int paddleStep = 8;
inline constexpr int paddleIntervalMs = 10;

// A launch draws a whole number from 1 to launchDraws and adds it to launchHeadingBase: the ball
// leaves up and a little to the left, at -29 to -20 degrees.
inline constexpr int launchDraws = 10;
inline constexpr double launchHeadingBase = -30.0;

inline constexpr std::string_view gameOverTitle = "提示：";
inline constexpr std::string_view gameOverText = "游戏结束，官方网站zelvor.example";

} // namespace zelvor
