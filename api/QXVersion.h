// The library's version: the number qxVersion returns and the text the information
// box shows.
#pragma once

inline constexpr double kKovraVersion = 2.5;
inline constexpr char kKovraVersionText[] = "2.5.0";
