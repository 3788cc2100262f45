// Prompts with input history, the key-break check, the beep.
#pragma once


class String;

int history_menu(int x, int y, const char *title, int id);

// Read one line on the bottom row; text is both the initial value and the
// result. x = -1 means column 1, y = -1 the last row. True on Enter.
bool prompt_line(const char *prompt, String &text, int id, int x = -1, int y = -1);
// The history id whose texts Page Up/Page Down offer; 0 outside prompt_line.
int current_prompt_id();

// True when the user asked to stop the current long operation (Escape,
// confirmed with Enter). Also the safe point where a recorded termination
// signal is acted on.
bool esc_break();
// Shows the message and waits for a key whose code is one of the characters
// of keys (extended keys never match).
int wait_key_in(const char *message, const char *keys);
void alert_beep();
