#pragma once

#include <atomic>

namespace quelmor::rendu
{
/** From the first call on, Ctrl+C no longer ends the program at once (SIGINT and SIGTERM on
    Linux; the console's Ctrl+C, Ctrl+Break and closing on Windows): it raises this flag, which
    the renders check between two blocks, so that they can remove their temporary files. */
const std::atomic<bool>& surveillerInterruption();

/** The exit status of a program stopped that way, as shells count a SIGINT. */
inline constexpr int codeInterruption = 130;
} // namespace quelmor::rendu
