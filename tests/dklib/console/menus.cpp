/*
 * Scripted keys, mouse events and resizes drive pick_box, option_box and pick_screen, and the
 * tests compare the return value, the MenuLook and the cells left on the screen. Input is queued
 * before the call, because the menu runs until something in that queue ends it. A look carries
 * state both ways: colours, borders and the action key go in, the exit key and the outcome come
 * back. A test that calls a menu twice therefore has to set action_key again where it matters.
 * Where a test checks that no keys are left, it proves that the menu ended on the last event and
 * not on an earlier one.
 */
#include "menus.h"
#include "modal.h"

#include "console.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends to what the array already holds, so a test starts from a fresh array. The order matters,
// since the menus return the index of the chosen item.
void fill(StringArray &a, std::vector<std::string> texts)
{
    for (const std::string &t : texts)
        a.append(t.c_str());
}

class Menus : public ScreenTest {
protected:
    // pick_box overwrites action_key with its outcome: -1 for a chosen row, -2 for the action key,
    // 0 for Escape. The value set before one call is gone by the next.
    MenuLook look; // 0x70, 0x2F, 0x5F, no borders
};

} // namespace

TEST_F(Menus, PickBoxHotkeysSkipSeparators)
{
    StringArray items;
    fill(items, {"Copy", "--", "Move"});

    // Hotkeys ignore case and the exit key comes back in upper case. The result counts the
    // separator: Copy is 0, "--" is 1, Move is 2.
    push_keys({'m'});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), 2);
    EXPECT_EQ(look.exit_key, 'M');
    EXPECT_EQ(look.action_key, -1);

    // Space matches only the separator's stand-in; Enter on the separator
    // is ignored.
    push_keys({' ', KC_DOWN, KC_ENTER, KC_ESC});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), -1);
    EXPECT_EQ(screen().keys_left(), 0u);
    EXPECT_EQ(look.action_key, 0);
    EXPECT_EQ(look.exit_key, KC_ESC);

    // The cursor stops on the separator, so it takes two Downs to get from Copy to Move. Enter
    // then reports the row's hotkey, just as pressing the letter would.
    push_keys({KC_DOWN, KC_DOWN, KC_ENTER});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), 2);
    EXPECT_EQ(look.exit_key, 'M');

    // F1, a negative key and a letter that starts no item are passed over; the box stays open
    // until 'c' matches Copy.
    push_keys({KC_F1, -28, 'x', 'c'});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), 0);
    EXPECT_EQ(look.exit_key, 'C');

    // Hotkeys off: letters do nothing, Enter reports exit key 0.
    push_keys({'m', KC_ENTER});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, -1, look), 0);
    EXPECT_EQ(look.exit_key, 0);
}

TEST_F(Menus, PickBoxRowsWithAndWithoutBorders)
{
    StringArray items;
    fill(items, {"Copy", "--", "Move"});
    push_keys({KC_ESC});
    pick_box(10, 5, "Ops", items, 0, look);
    // Four cells for the widest item and two on either side make rows of 8 cells, columns 10 to
    // 17. The ninth cell read here lies outside the box.
    EXPECT_EQ(screen_text(10, 5, 9), "   Ops   ");
    EXPECT_EQ(screen_text(10, 6, 9), "  Copy   ");
    // The two-character "--" is stretched to the item width of 4.
    EXPECT_EQ(screen_text(10, 7, 8), "  ----  ");
    EXPECT_EQ(screen_text(10, 8, 8), "  Move  ");
    EXPECT_EQ(screen_attr_run(10, 5, 8), 0x5F);
    EXPECT_EQ(screen_attr_run(10, 6, 8), 0x2F);
    EXPECT_EQ(screen_attr_run(10, 7, 8), 0x70);
    EXPECT_EQ(screen_attr(18, 6), 0x07);

    // A new screen removes the first box, whose cells could otherwise satisfy the checks below.
    start_screen(80, 25);
    look.borders = 1;
    push_keys({KC_DOWN, KC_DOWN, KC_ESC});
    pick_box(10, 5, "Ops", items, 0, look);
    // Borders keep the box 8 cells wide, since they take over the outer padding cells. They do add
    // a bottom line, here on row 9.
    EXPECT_EQ(screen_text(10, 5, 8), ".- Ops-.");
    EXPECT_EQ(screen_text(10, 6, 8), "| Copy |");
    EXPECT_EQ(screen_text(10, 7, 8), "| ---- |");
    EXPECT_EQ(screen_text(10, 8, 8), "| Move |");
    EXPECT_EQ(screen_text(10, 9, 8), "`------'");
    // The cursor's colour covers the border cells of its row too, while the bottom line stays in
    // the normal colour.
    EXPECT_EQ(screen_attr_run(10, 8, 8), 0x2F);
    EXPECT_EQ(screen_attr_run(10, 9, 8), 0x70);
}

TEST_F(Menus, PickBoxTitleWiderThanTheItemsSetsTheWidth)
{
    StringArray items;
    fill(items, {"a", "b"});
    look.borders = 1;
    push_keys({KC_ESC});
    pick_box(3, 2, "Longer title", items, 0, look);
    // w = 13: the whole title shows after its space.
    EXPECT_EQ(screen_text(3, 2, 18), ".- Longer title-. ");
    EXPECT_EQ(screen_text(3, 3, 18), "| a             | ");
    EXPECT_EQ(screen_text(3, 5, 18), "`---------------' ");
}

TEST_F(Menus, PickBoxHeightIsCutAndTheListScrollsAndWraps)
{
    StringArray items;
    for (int i = 0; i < 20; i++)
        items.append(("item" + std::to_string(i)).c_str());
    look.borders = 1;
    push_keys({KC_ESC});
    pick_box(5, 10, "T", items, 0, look);
    EXPECT_EQ(screen_text(5, 11, 10), "| item0  |");
    EXPECT_EQ(screen_text(5, 20, 10), "| item9  |");
    EXPECT_EQ(screen_text(5, 21, 10), "`--------'"); // 10 rows: 25 - 10 - 5

    // Line by line: ten Downs put item 10 on the last row.
    start_screen(80, 25);
    push_keys({KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN, KC_DOWN,
               KC_DOWN, KC_ESC});
    pick_box(5, 10, "T", items, 0, look);
    EXPECT_EQ(screen_text(5, 11, 10), "| item1  |");
    EXPECT_EQ(screen_text(5, 20, 10), "| item10 |");
    EXPECT_EQ(screen_attr(5, 20), 0x2F);

    // Up on the first item wraps to the last.
    push_keys({KC_UP, KC_ENTER});
    EXPECT_EQ(pick_box(5, 10, "T", items, -1, look), 19);
    EXPECT_EQ(screen_text(5, 20, 10), "| item19 |");
    EXPECT_EQ(screen_text(5, 11, 10), "| item10 |");
}

TEST_F(Menus, PickBoxIsClippedAtTheRightEdge)
{
    StringArray items;
    fill(items, {"abcdefghij", "klmnopqrst"});
    push_keys({KC_ESC});
    pick_box(75, 3, "T", items, 0, look);
    // w = 80 - 75 - 1 = 4; the row is cut at the screen edge instead of
    // running onto the next row.
    EXPECT_EQ(screen_text(75, 4, 6), "  abcd");
    EXPECT_EQ(screen_text(75, 5, 6), "  klmn");
    // Rows of w + 4 = 8 cells from column 75 would end at column 82. Text running over from row 4
    // would show at the start of row 5, and from row 5 at the start of row 6.
    EXPECT_EQ(screen_text(1, 5, 3), "   ");
    EXPECT_EQ(screen_attr(1, 5), 0x07);
    EXPECT_EQ(screen_attr(1, 6), 0x07);
}

TEST_F(Menus, PickBoxActionKey)
{
    StringArray items;
    fill(items, {"Alpha", "--", "Beta"});
    look.action_key = KC_CTRL_U;
    // The first Ctrl+U falls on the separator and is ignored; the second falls on Beta and ends
    // the box with its index, 2. The exit key names the row's hotkey, not the key pressed.
    push_keys({KC_DOWN, KC_CTRL_U, KC_DOWN, KC_CTRL_U});
    EXPECT_EQ(pick_box(1, 1, "T", items, 0, look), 2);
    EXPECT_EQ(look.action_key, -2);
    EXPECT_EQ(look.exit_key, 'B');
    EXPECT_EQ(screen().keys_left(), 0u);

    // The call above left -2 here, so the action key has to be set again before the next box.
    look.action_key = KC_CTRL_U;
    push_keys({KC_ESC});
    EXPECT_EQ(pick_box(1, 1, "T", items, 0, look), -1);
    EXPECT_EQ(look.action_key, 0);
}

TEST_F(Menus, PickBoxRedrawsAfterAResize)
{
    StringArray items;
    for (int i = 0; i < 20; i++)
        items.append(("item" + std::to_string(i)).c_str());
    look.borders = 1;
    // The resize is handled before Enter, so the box is drawn again for 20 rows while the cursor
    // stays on item 0.
    push_resize(80, 20);
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_box(5, 10, "T", items, 0, look), 0);
    EXPECT_EQ(screen_text(5, 15, 10), "| item4  |"); // 5 rows: 20 - 10 - 5
    EXPECT_EQ(screen_text(5, 16, 10), "`--------'");
}

// The backdrop is drawn beneath the box at the new size before the box.
TEST_F(Menus, PickBoxResizeRedrawsBeneathFirst)
{
    StringArray items;
    items.append("one");
    // The callback asks for the console size each time it runs, so it fills the new 30 by 12
    // screen. It leaves the last column blank, which is why the expected rows end in a space.
    modal_set_backdrop([] {
        for (int y = 1; y <= con_max_y(); y++)
            con_put_at(1, y, std::string(con_max_x() - 1, '.').c_str(), 0x07);
    });
    push_resize(30, 12);
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_box(5, 2, "T", items, 0, look), 0);
    // The backdrop outlives the call that used it, so it is removed before the test ends, or later
    // tests would draw it too.
    modal_set_backdrop(nullptr);
    EXPECT_EQ(screen_row(1), std::string(29, '.') + ' ');
    // Four dots, the box's 7 cells from column 5 (w 3 + 4), 18 dots and the blank last column make
    // 30.
    EXPECT_EQ(screen_row(3), "....  one  " + std::string(18, '.') + ' ');
    EXPECT_EQ(screen_row(12), std::string(29, '.') + ' ');
}

namespace {

// The null pointer ends each list of values, and cycling past the last value returns to index 0.
const char *three[] = {"one", "two", "three", nullptr};
const char *two[] = {"off", "on", nullptr};

} // namespace

TEST_F(Menus, OptionBoxCyclesValuesAndEscapeKeepsThem)
{
    int a = 0, b = 1;
    // An item holds its key, its label, a pointer to the index of the current value and the list
    // of values. The key -1 ends the array; a separator has null for both pointers.
    OptionItem items[] = {
        {'a', "Alpha", &a, three},
        {0, "--", nullptr, nullptr},
        {'b', "Beta", &b, two},
        {-1, "", nullptr, nullptr},
    };
    push_keys({'a', 'a', KC_ENTER});
    EXPECT_EQ(option_box(3, 2, "Opts", items, look), 1);
    EXPECT_EQ(a, 2);
    // Cycling writes through the pointer at once: a goes from 2 round to 0. Escape changes the
    // result to 0 but does not bring the 2 back.
    push_keys({'a', KC_ESC});
    EXPECT_EQ(option_box(3, 2, "Opts", items, look), 0);
    EXPECT_EQ(a, 0);

    // Space acts on the cursor row, a separator has no value, keys are
    // case-sensitive, the cursor stays where it is.
    push_keys({KC_DOWN, ' ', KC_DOWN, ' ', 'A', 'B', KC_UP, KC_UP, 'a', ' ', KC_ESC});
    EXPECT_EQ(option_box(3, 2, "Opts", items, look), 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 2);
}

TEST_F(Menus, OptionBoxRows)
{
    int a = 2, b = 0;
    OptionItem items[] = {
        {'a', "Alpha", &a, three},
        {0, "--", nullptr, nullptr},
        {'b', "Beta", &b, two},
        {-1, "", nullptr, nullptr},
    };
    push_keys({KC_ESC});
    option_box(3, 2, "Opts", items, look);
    // w = 5 + 9 = 14; rows are w + 4 wide.
    EXPECT_EQ(screen_text(3, 2, 19), "  Opts" + std::string(13, ' '));
    EXPECT_EQ(screen_text(3, 3, 19), "  a Alpha  three   ");
    EXPECT_EQ(screen_text(3, 4, 19), " ----------------  ");
    // Values are aligned on the right: "off" ends in the same column as "three" above it.
    EXPECT_EQ(screen_text(3, 5, 19), "  b Beta     off   ");
    EXPECT_EQ(screen_attr_run(3, 3, 18), 0x2F);
    EXPECT_EQ(screen_attr_run(3, 5, 18), 0x70);

    start_screen(80, 25);
    look.borders = 1;
    push_keys({KC_ESC});
    option_box(3, 2, "Opts", items, look);
    // Unlike in pick_box, no space stands between the corner and the title.
    EXPECT_EQ(screen_text(3, 2, 18), ".-Opts-----------.");
    EXPECT_EQ(screen_text(3, 3, 18), "| a Alpha  three |");
    EXPECT_EQ(screen_text(3, 4, 18), "|----------------|");
    EXPECT_EQ(screen_text(3, 6, 18), "`----------------'");
}

TEST_F(Menus, PickScreenLayoutCounterAndNoWrap)
{
    StringArray items;
    for (int i = 0; i < 30; i++)
        items.append(("line " + std::to_string(i)).c_str());
    // Up on the first line stays there, as the counter "1 of 30" shows; pick_box would wrap to the
    // last item.
    push_keys({KC_UP, KC_ESC});
    EXPECT_EQ(pick_screen("Results", items, look), -1);
    EXPECT_EQ(look.exit_key, 27);
    EXPECT_EQ(screen_row(1), "Results" + std::string(57, ' ') + "     1 of    30 ");
    EXPECT_EQ(screen_attr_run(1, 1, 80), 0x5F);
    EXPECT_EQ(screen_row(2), "line 0" + std::string(74, ' '));
    EXPECT_EQ(screen_attr_run(1, 2, 80), 0x2F);
    EXPECT_EQ(screen_row(23), "line 21" + std::string(73, ' '));
    EXPECT_EQ(screen_attr_run(1, 23, 80), 0x70);
    EXPECT_EQ(screen_row(24), std::string(80, ' '));
    EXPECT_EQ(screen_attr(1, 24), 0x07);

    // Paged window: the 23rd line starts the second page.
    start_screen(80, 25);
    // With smooth off the window moves by whole pages of 22 lines. Item 22 stands at the top of
    // the second page, items 22 to 29 fill rows 2 to 9, and "~" marks the rows after the end.
    look.smooth = 0;
    for (int i = 0; i < 22; i++)
        push_keys({KC_DOWN});
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_screen("Results", items, look), 22);
    EXPECT_EQ(look.exit_key, 13);
    EXPECT_EQ(screen_text(65, 1, 15), "    23 of    30");
    EXPECT_EQ(screen_text(1, 2, 8), "line 22 ");
    EXPECT_EQ(screen_text(1, 10, 8), "~       ");
}

TEST_F(Menus, PickScreenEllipsizesAndTakesTheActionKey)
{
    StringArray items;
    fill(items, {std::string(100, 'x') + "END", "short"});
    look.action_key = 'p';
    // Alt+O and 'q' are ignored. 'P' matches the action key in either case, and the exit key
    // repeats it as it was set.
    push_keys({KC_ALT_O, 'q', 'P'});
    EXPECT_EQ(pick_screen("T", items, look), -2);
    EXPECT_EQ(look.exit_key, 'p');
    EXPECT_EQ(screen().keys_left(), 0u);
    std::string row = screen_row(2);
    // The 103 characters are cut in the middle: 38 from the start, three dots and 38 from the end
    // make 79 cells, and the last column stays blank.
    EXPECT_EQ(row.substr(0, 38), std::string(38, 'x'));
    EXPECT_EQ(row.substr(38, 3), "...");
    EXPECT_EQ(row.substr(76, 4), "END ");

    // No action key: an extended key whose low byte is 0 (Alt+O) does not
    // end the list.
    look.action_key = 0;
    push_keys({KC_ALT_O, KC_DOWN, KC_ENTER});
    EXPECT_EQ(pick_screen("T", items, look), 1);
}

TEST_F(Menus, EmptyListsCannotBeChosen)
{
    StringArray items;
    // Enter has nothing to choose and is ignored, so it takes Escape to close the list. A "~"
    // stands in the first row.
    push_keys({KC_ENTER, KC_ESC});
    EXPECT_EQ(pick_box(1, 1, "T", items, 0, look), -1);
    EXPECT_EQ(screen_text(1, 2, 5), "  ~  ");
    push_keys({KC_ENTER, KC_DOWN, KC_ESC});
    EXPECT_EQ(pick_screen("T", items, look), -1);
    EXPECT_EQ(screen_text(1, 2, 2), "~ ");
}

TEST(MenuLook, GlobalStartsWithTheDefaults)
{
    // This reads the shared menu_look, whereas the tests above pass the fixture's own copy. A test
    // that changed the shared one would have to restore it.
    EXPECT_EQ(menu_look.normal, 0x70);
    EXPECT_EQ(menu_look.current, 0x2F);
    EXPECT_EQ(menu_look.title, 0x5F);
    EXPECT_EQ(menu_look.borders, 0);
    EXPECT_EQ(menu_look.exit_key, 0);
    EXPECT_EQ(menu_look.action_key, 0);
}

// Rows are fitted by cells: the right border stands in one column whatever
// bytes the items take.
TEST_F(Menus, PickBoxRowsOfUtf8ItemsKeepTheirBorder)
{
    StringArray items;
    // "café" takes 5 bytes and the two wide characters 6, yet both cover 4 cells. Both therefore
    // get three blanks before the border, and "ab" gets five.
    fill(items, {"caf\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87", "ab"});
    look.borders = 1;
    push_keys({KC_ESC});
    pick_box(10, 5, "Ops", items, 0, look);
    EXPECT_EQ(screen_text(10, 6, 10), "| caf\xc3\xa9   |");
    EXPECT_EQ(screen_text(10, 7, 10), "| \xe4\xb8\xad\xe6\x96\x87   |");
    EXPECT_EQ(screen_text(10, 8, 10), "| ab     |");
    look.borders = 0;
}

// ---- the mouse ------------------------------------------------------------------

TEST_F(Menus, PickBoxClickChoosesARowAsItsHotKeyAndOutsideIsEscape)
{
    StringArray items;
    fill(items, {"Copy", "--", "Move"});
    // The box spans columns 10 .. 17 (w 4 + 4) and rows 5 (title) .. 8.
    struct Case {
        MouseKind kind;
        int x, y;
        int result;     // -3: the box stays open (Escape ends it then)
        int exit_key;
    };
    // The first and last columns, 10 and 17, still belong to a row, while column 18 is outside. A
    // right click chooses nothing inside the box but closes it from outside.
    const Case cases[] = {
        {MOUSE_LEFT, 12, 8, 2, 'M'},
        {MOUSE_LEFT, 17, 6, 0, 'C'},
        {MOUSE_DOUBLE, 10, 6, 0, 'C'},
        {MOUSE_LEFT, 12, 7, -3, KC_ESC},  // the separator
        {MOUSE_LEFT, 12, 5, -3, KC_ESC},  // the title
        {MOUSE_RIGHT, 12, 8, -3, KC_ESC},
        {MOUSE_LEFT, 18, 6, -1, KC_ESC},  // right of the box
        {MOUSE_LEFT, 12, 9, -1, KC_ESC},  // below it
        {MOUSE_RIGHT, 1, 1, -1, KC_ESC},
    };
    for (const Case &c : cases) {
        start_screen();
        // Set again on every pass, since the previous box has overwritten it with -1 or 0.
        look.action_key = KC_TAB;
        push_mouse(c.kind, c.x, c.y);
        if (c.result == -3)
            push_keys({KC_ESC});
        EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), c.result == -3 ? -1 : c.result)
            << c.x << "," << c.y;
        // Where the box must stay open, this shows that the queued Escape was needed: had the
        // click itself closed the box, Escape would still be waiting.
        EXPECT_EQ(screen().keys_left(), 0u);
        EXPECT_EQ(look.exit_key, c.exit_key) << c.x << "," << c.y;
        EXPECT_EQ(look.action_key, c.result >= 0 ? -1 : 0);
    }
}

TEST_F(Menus, PickBoxBottomLineBelongsToTheBoxWithBorders)
{
    StringArray items;
    fill(items, {"Copy", "Move"});
    look.borders = 1;
    // The title is on row 5, the items on 6 and 7, the bottom line on 8. If row 8 counted as
    // outside, the box would close early and leave the second click in the queue.
    push_mouse(MOUSE_LEFT, 12, 8); // the bottom line: nothing
    push_mouse(MOUSE_LEFT, 12, 9); // below it: Escape
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), -1);
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(Menus, WheelMovesTheCursorOfABoxWithoutWrapping)
{
    StringArray items;
    fill(items, {"Copy", "Move", "Link"});
    // Up on the first item stays, and four Downs stop at item 2. With wrapping the same turns
    // would end on item 0.
    push_mouse(MOUSE_WHEEL_UP, 12, 6);
    push_mouse(MOUSE_WHEEL_DOWN, 40, 20); // the wheel anywhere moves it
    for (int i = 0; i < 3; i++)
        push_mouse(MOUSE_WHEEL_DOWN, 12, 6);
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), 2);

    int a = 0, b = 0;
    OptionItem options[] = {
        {'a', "Alpha", &a, three},
        {'b', "Beta", &b, two},
        {-1, "", nullptr, nullptr},
    };
    // The second turn stays on Beta, so Space changes b; wrapping would have changed a instead.
    push_mouse(MOUSE_WHEEL_DOWN, 5, 3);
    push_mouse(MOUSE_WHEEL_DOWN, 5, 3);
    push_keys({' ', KC_ENTER});
    EXPECT_EQ(option_box(3, 2, "Opts", options, look), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(Menus, OptionBoxClickCyclesARowAndOutsideIsEscape)
{
    int a = 0, b = 1;
    OptionItem items[] = {
        {'a', "Alpha", &a, three},
        {0, "--", nullptr, nullptr},
        {'b', "Beta", &b, two},
        {-1, "", nullptr, nullptr},
    };
    // Columns 3 .. 20, the rows 3 .. 5 under the title on row 2.
    push_mouse(MOUSE_LEFT, 20, 3);
    push_mouse(MOUSE_LEFT, 5, 3);
    push_mouse(MOUSE_LEFT, 5, 4);   // the separator has no value
    push_mouse(MOUSE_LEFT, 5, 5);
    push_mouse(MOUSE_RIGHT, 5, 5);  // only a click cycles
    push_mouse(MOUSE_LEFT, 5, 2);   // the title
    push_mouse(MOUSE_LEFT, 21, 3);  // outside: Escape, the values kept
    EXPECT_EQ(option_box(3, 2, "Opts", items, look), 0);
    EXPECT_EQ(screen().keys_left(), 0u);
    EXPECT_EQ(look.exit_key, KC_ESC);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
}

TEST_F(Menus, PickScreenClickMovesTheCursorAndADoubleClickChooses)
{
    StringArray items;
    for (int i = 0; i < 30; i++)
        items.append(("line " + std::to_string(i)).c_str());
    // Column 112 carries the low byte of the action key 'p': a click is
    // still only a click.
    look.action_key = 'p';
    // The list starts on row 2, so a click on row 4 goes to item 2. The clicks on rows 1 and 24
    // leave the cursor there, and Enter confirms it.
    push_mouse(MOUSE_LEFT, 112, 4);
    push_mouse(MOUSE_LEFT, 5, 1);   // the title row
    push_mouse(MOUSE_LEFT, 5, 24);  // below the list
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_screen("Results", items, look), 2);
    EXPECT_EQ(look.exit_key, 13);

    // At this gap two presses on one cell make a double click, which chooses the item on row 6,
    // index 4, and reports Enter's exit key.
    set_click_gap(100);
    push_mouse(MOUSE_LEFT, 5, 6);
    push_mouse(MOUSE_LEFT, 5, 6);
    EXPECT_EQ(pick_screen("Results", items, look), 4);
    EXPECT_EQ(look.exit_key, 13);

    set_click_gap(1000);
    // One turn of the wheel moves this list by three lines, not one as in the boxes: 0, 3, 6 and
    // back to 3.
    push_mouse(MOUSE_WHEEL_DOWN, 5, 6);
    push_mouse(MOUSE_WHEEL_DOWN, 5, 6);
    push_mouse(MOUSE_WHEEL_UP, 5, 6);
    push_keys({KC_ENTER});
    EXPECT_EQ(pick_screen("Results", items, look), 3);
}

// The second press of a double click on a row that chose: the next menu,
// opened at the same place, does not take it.
TEST_F(Menus, ThePressThatFollowsAChoosingClickIsNotTheNextMenusChoice)
{
    StringArray items;
    fill(items, {"Copy", "Move"});
    set_click_gap(100);
    push_mouse(MOUSE_LEFT, 12, 6);
    push_mouse(MOUSE_LEFT, 12, 6);
    push_keys({KC_ESC});
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), 0);
    // Were the second press taken here, the result would be 0. The press is dropped because it
    // follows a choosing click; a double click that comes first does choose a row.
    EXPECT_EQ(pick_box(10, 5, "Ops", items, 0, look), -1);
}
