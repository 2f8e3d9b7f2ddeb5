#pragma once

// X keycodes (evdev code + 8) of the keys the X11 tests type, as a US keyboard under Xvfb has
// them. A file that types keys says `using namespace X11Test::Keycodes;` in its own anonymous
// namespace.
namespace X11Test::Keycodes {

inline constexpr int escapeKey = 9;
inline constexpr int twoKey = 11;
inline constexpr int threeKey = 12;
inline constexpr int fourKey = 13;
inline constexpr int fiveKey = 14;
inline constexpr int zeroKey = 19;
inline constexpr int minusKey = 20;
inline constexpr int equalKey = 21;
inline constexpr int wKey = 25;
inline constexpr int eKey = 26;
inline constexpr int rKey = 27;
inline constexpr int tKey = 28;
inline constexpr int yKey = 29;
inline constexpr int iKey = 31;
inline constexpr int oKey = 32;
inline constexpr int pKey = 33;
inline constexpr int returnKey = 36;
inline constexpr int controlKey = 37;
inline constexpr int aKey = 38;
inline constexpr int sKey = 39;
inline constexpr int dKey = 40;
inline constexpr int fKey = 41;
inline constexpr int hKey = 43;
inline constexpr int kKey = 45;
inline constexpr int shiftKey = 50;
inline constexpr int zKey = 52;
inline constexpr int xKey = 53;
inline constexpr int cKey = 54;
inline constexpr int mKey = 58;
inline constexpr int altKey = 64;
inline constexpr int spaceKey = 65;
inline constexpr int f4Key = 70;
inline constexpr int rightArrowKey = 114;

} // namespace X11Test::Keycodes
