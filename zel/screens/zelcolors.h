// The colour roles of the screens: one name for each use of a colour
// attribute (foreground in the low four bits, background in the next three).
#pragma once

// The status lines' text (bright white on black).
constexpr int STATUS_ATTR = 15;
// The running figures of a long operation (bright cyan).
constexpr int PROGRESS_ATTR = 11;
