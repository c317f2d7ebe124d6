// What a key handler tells the host: the key taken, or left to the host's own
// meaning.
#pragma once

inline constexpr int keyTaken = 1;
inline constexpr int keyPassed = 0;
