// The 16 colours of the palette by name (their numbers in Screen::pixels and
// for setTextColor), and the colours the screens give each role.
#pragma once

namespace display {

inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int lightGrey = 7;
inline constexpr int darkGrey = 8;
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;

// Ordinary text, on the background of every text.
inline constexpr int textColour = lightGrey;
inline constexpr int backgroundColour = black;
// Error messages and refusals.
inline constexpr int errorColour = red;
// The marks of stations and scatterers.
inline constexpr int markerColour = white;
// The frame around the menu.
inline constexpr int menuFrameColour = cyan;

}  // namespace display
