// The shape of every key table: rows of a key or an inclusive range of keys
// and the command they run, searched in order. The key loop of the list
// screen uses it, and so do the full-screen units that have their own keys.
#pragma once

#include <cstddef>

// A command answers 0 when the screen that read the key is to end, else 1.
using KeyCommand = int (*)(int key);
constexpr int KEY_STAY = 1;

template <class Command> struct KeyRowOf {
    int first, last;
    Command command;
};
using KeyRow = KeyRowOf<KeyCommand>;

// The first row that holds key, or nullptr.
template <class Row, size_t N> const Row *find_key_row(const Row (&rows)[N], int key)
{
    for (const Row &r : rows)
        if (key >= r.first && key <= r.last)
            return &r;
    return nullptr;
}

// A plain function as a command that stays: F(args...) with fixed
// arguments, or F(key) with the key read.
template <auto F, auto... Args> int stay(int)
{
    F(Args...);
    return KEY_STAY;
}

template <auto F> int stay_key(int key)
{
    F(key);
    return KEY_STAY;
}
