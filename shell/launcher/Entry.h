#pragma once

// What the headless library's entry gives the launcher when the command
// line asks for the window: no exit status is negative.
constexpr int WindowWanted = -1;
