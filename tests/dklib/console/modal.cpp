// The modal loop: resizes redraw the backdrop and every open screen, the
// outermost first; other keys go to the innermost screen's handler.
#include "modal.h"

#include "console.h"
#include "screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string events;

void backdrop()
{
    events += "B";
}

// Logs its draws ("name"), relayouts ("name~") and keys; 'n' opens the
// inner screen from its handler, 'q' ends it.
struct LogScreen : ModalScreen {
    std::string name;
    LogScreen *inner = nullptr;
    explicit LogScreen(const char *n) : name(n) {}
    void draw() override { events += name; }
    void relayout() override
    {
        events += name;
        events += '~';
    }
    bool key(int k) override
    {
        events += '<';
        events += char(k);
        events += '>';
        if (k == 'n' && inner)
            run_modal(*inner);
        return k == 'q';
    }
};

class Modal : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        events.clear();
        modal_set_backdrop(backdrop);
    }
    void TearDown() override
    {
        modal_set_backdrop(nullptr);
        ScreenTest::TearDown();
    }
};

TEST_F(Modal, ResizeRedrawsBeneathThenEveryOpenScreenOutermostFirst)
{
    LogScreen outer("O"), inner("I");
    outer.inner = &inner;
    push_keys({'x', 'n'});
    push_resize(60, 20);
    push_keys({'q', 'q'});
    run_modal(outer);
    EXPECT_EQ(events, "O<x>O<n>I" "BO~OI~I" "I<q>O<q>");
    EXPECT_EQ(screen().keys_left(), 0u);
}

TEST_F(Modal, ScreenLeftByAnExceptionIsNoLongerOpen)
{
    LogScreen gone("G"), next("N");
    EXPECT_THROW(run_modal(gone), MemoryKeysEmpty);
    events.clear();
    push_resize(60, 20);
    push_keys({'q'});
    run_modal(next);
    EXPECT_EQ(events, "NBN~NN<q>");
}

TEST_F(Modal, ReadKeySkipsResizesAndRepaintsOverTheBackdrop)
{
    modal_set_backdrop([] { con_clear(0x07); });
    push_resize(50, 12);
    push_keys({'k'});
    EXPECT_EQ(modal_read_key([] { con_put_at(1, 12, "question", 0x0F); }), 'k');
    EXPECT_EQ(screen_text(1, 12, 8), "question");

    // Without a backdrop only the caller's text is drawn.
    modal_set_backdrop(nullptr);
    push_resize(40, 10);
    push_keys({KC_ENTER});
    EXPECT_EQ(modal_read_key(), KC_ENTER);
}

} // namespace
