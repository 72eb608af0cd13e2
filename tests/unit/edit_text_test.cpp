// The text model of edit fields: editing over the selection, CR LF kept whole, the limit,
// the forced case, one-step undo and its redo, word moves, and the lines with word wrap.

#include "platform/user/controls/edit_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Every character 10 pixels wide, so wrap widths read as character counts.
EditText::Measure tens(int wrap_width = 0, bool multiline = true)
{
    // A wrap_width of 0 means no wrapping, and a tab_width of 40 is four characters. The width
    // table is filled whole, so accented letters and control bytes measure 10 as well.
    EditText::Measure m;
    m.widths.fill(10);
    m.wrap_width = wrap_width;
    m.multiline = multiline;
    m.tab_width = 40;
    return m;
}

// The metrics go in before the text, so the model comes back already laid out for this width.
// set_text leaves nothing to undo and the modified flag clear, which the undo test builds on.
EditText model(std::string_view text, int wrap_width = 0)
{
    EditText t;
    t.layout(tens(wrap_width));
    t.set_text(text);
    return t;
}

TEST(EditText, EditingReplacesTheSelectionAndKeepsLineBreaksWhole)
{
    // The anchor may lie after the caret: 4 and 1 select the same characters as 1 and 4. Positions
    // are byte offsets, so CR and LF count one each.
    struct Case {
        const char* name;
        std::string text;
        std::size_t anchor, caret;
        std::function<void(EditText&)> edit;
        std::string after;
        std::size_t caret_after;
    };
    // For example, anchor 4 and caret 1 in "abcdef" select "bcd"; the "-" takes its place and the
    // caret ends behind it, at 1 + 1 = 2. In "ab\r\ncd" the pair sits at 2 and 3, so one backspace
    // from 4 removes both bytes and lands on 2.
    const std::vector<Case> cases = {
        {"typing at the caret", "abc", 1, 1, [](EditText& t) { t.replace_selection("XY"); }, "aXYbc", 3},
        {"typing over a selection", "abcdef", 4, 1, [](EditText& t) { t.replace_selection("-"); }, "a-ef", 2},
        {"backspace", "abc", 2, 2, [](EditText& t) { t.delete_backward(); }, "ac", 1},
        {"backspace at the start", "abc", 0, 0, [](EditText& t) { EXPECT_FALSE(t.delete_backward()); }, "abc", 0},
        {"backspace over CR LF", "ab\r\ncd", 4, 4, [](EditText& t) { t.delete_backward(); }, "abcd", 2},
        {"delete over CR LF", "ab\r\ncd", 2, 2, [](EditText& t) { t.delete_forward(); }, "abcd", 2},
        {"delete at the end", "ab", 2, 2, [](EditText& t) { EXPECT_FALSE(t.delete_forward()); }, "ab", 2},
        {"delete a selection", "abcdef", 1, 5, [](EditText& t) { t.delete_forward(); }, "af", 1},
        {"a caret inside CR LF moves before it", "ab\r\ncd", 3, 3, [](EditText& t) { t.replace_selection("!"); }, "ab!\r\ncd", 3},
        {"a selection end past the text is clamped", "ab", 1, 99, [](EditText& t) { t.replace_selection(""); }, "a", 1},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps selection and undo state from leaking into the next one.
        EditText t = model(c.text);
        t.select(c.anchor, c.caret);
        c.edit(t);
        EXPECT_EQ(t.text(), c.after) << c.name;
        EXPECT_EQ(t.caret(), c.caret_after) << c.name;
    }
}

TEST(EditText, TheLimitLetsInWhatFitsWithoutSplittingALineBreak)
{
    EditText t = model("abcdefgh");
    t.set_limit(10);
    t.select(8, 8);
    // Eight characters are there and ten are allowed, so two of the four go in and the result is
    // part.
    EXPECT_EQ(t.replace_selection("1234"), EditText::Inserted::part);
    EXPECT_EQ(t.text(), "abcdefgh12");
    EXPECT_EQ(t.replace_selection("x"), EditText::Inserted::none);
    t.select(0, 2); // replacing a selection makes room
    // The count is taken without the selection: 10 - 2 + 2 = 10 still fits.
    EXPECT_EQ(t.replace_selection("XY"), EditText::Inserted::all);
    EXPECT_EQ(t.text(), "XYcdefgh12");

    EditText u = model("abcdefgh");
    u.set_limit(9);
    u.select(8, 8);
    // One place is free but CR LF needs two. The insertion stops there, so the z that would fit
    // alone is not put in either.
    EXPECT_EQ(u.replace_selection("\r\nz"), EditText::Inserted::none);
    EXPECT_EQ(u.text(), "abcdefgh");

    // A text set as a whole is not bound by the limit.
    u.set_text(std::string(20, 'q'));
    EXPECT_EQ(u.size(), 20u);
}

TEST(EditText, TheStyleForcesTheCaseOfEverythingPutIn)
{
    EditText t;
    t.set_case(EditText::Case::upper);
    // The literal is split after \xDF because the following e would be read as another hex digit.
    // The last two bytes are a pair whose capitals lie outside the usual distance of 0x20.
    t.set_text("gr\xFC\xDF" "e \xE9t\xE9 \x9C\xFF");
    EXPECT_EQ(t.text(), "GR\xDC\xDF" "E \xC9T\xC9 \x8C\x9F"); // sharp s has no capital
    // Nothing was selected since set_text, so this goes in at position 0, where the caret stands
    // after a text is set.
    t.replace_selection("abc");
    EXPECT_EQ(t.text().substr(0, 3), "ABC");
    t.set_case(EditText::Case::lower);
    t.set_text("\xC4RGER ");
    EXPECT_EQ(t.text(), "\xE4rger ");
}

TEST(EditText, UndoTakesBackTheLastChangeAndASecondUndoRedoesIt)
{
    EditText t = model("Hallo");
    EXPECT_FALSE(t.can_undo());
    EXPECT_FALSE(t.modified());
    t.select(5, 5);
    // Typed characters in a row are one step.
    for (char c : std::string(" Welt"))
        t.replace_selection(std::string(1, c), EditText::Merge::typing);
    EXPECT_TRUE(t.modified());
    // One call removes all five characters, because each was typed where the one before had left
    // the caret.
    ASSERT_TRUE(t.undo());
    EXPECT_EQ(t.text(), "Hallo");
    // An undo stores its own reversal as the new step, so calling it again swaps back.
    ASSERT_TRUE(t.undo());
    EXPECT_EQ(t.text(), "Hallo Welt");
    EXPECT_EQ(t.selected_text(), " Welt"); // what came back is selected

    // A replaced selection comes back as it was.
    t.select(0, 5);
    t.replace_selection("Servus");
    EXPECT_EQ(t.text(), "Servus Welt");
    t.undo();
    EXPECT_EQ(t.text(), "Hallo Welt");
    EXPECT_EQ(t.selected_text(), "Hallo");

    // Typing somewhere else starts a new step.
    t.select(10, 10);
    t.replace_selection("!", EditText::Merge::typing);
    // The "!" left the caret at 11. Moving to 0 breaks the run, so the undo below takes back the
    // ">" and leaves the "!" in place.
    t.select(0, 0);
    t.replace_selection(">", EditText::Merge::typing);
    t.undo();
    EXPECT_EQ(t.text(), "Hallo Welt!");

    // Backspaces in a row are one step, and so are Deletes.
    t.select(5, 5);
    // The two backspaces take "o" and then "l", moving the caret from 5 to 3. The joined step must
    // put them back in text order, as "lo".
    t.delete_backward();
    t.delete_backward();
    EXPECT_EQ(t.text(), "Hal Welt!");
    t.undo();
    EXPECT_EQ(t.text(), "Hallo Welt!");
    t.select(3, 3);
    // Deletes keep the caret at 3 while the text moves up to it, so the same two letters go in the
    // opposite order.
    t.delete_forward();
    t.delete_forward();
    EXPECT_EQ(t.text(), "Hal Welt!");
    t.undo();
    EXPECT_EQ(t.text(), "Hallo Welt!");
    // ... but a deletion elsewhere starts a new one.
    t.select(11, 11);
    t.delete_backward();
    // The "!" went at 11 and the "H" goes at 0. These do not touch, so only the "H" returns, and
    // the text ends without its "!".
    t.select(0, 0);
    t.delete_forward();
    t.undo();
    EXPECT_EQ(t.text(), "Hallo Welt");

    // Dropping the stored step leaves the text alone; a later undo has nothing to do and returns
    // false.
    t.empty_undo();
    EXPECT_FALSE(t.can_undo());
    EXPECT_FALSE(t.undo());
    t.set_text("neu");
    EXPECT_FALSE(t.modified());
}

TEST(EditText, WordMovesAndTheWordAtAPosition)
{
    const EditText t = model("eins  zwei\r\ndrei");
    struct Case {
        std::size_t from, left, right;
    };
    // The words start at 0, 6 and 12, with the line break at 10. Moving right skips blanks (0 to
    // 6) but stops at the line's end (6 to 10) before crossing to 12; moving left from 12 goes
    // straight to 6.
    const std::vector<Case> cases = {
        {0, 0, 6}, {2, 0, 6}, {6, 0, 10}, {8, 6, 10}, {10, 6, 12}, {12, 6, 16}, {16, 12, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.word_left(c.from), c.left) << "from " << c.from;
        EXPECT_EQ(t.word_right(c.from), c.right) << "from " << c.from;
    }
    // The pair is the start and the position one past the end; blanks after the word are not part
    // of it.
    EXPECT_EQ(t.word_at(7), (std::pair<std::size_t, std::size_t>{6, 10}));
    EXPECT_EQ(t.word_at(4), (std::pair<std::size_t, std::size_t>{4, 6})); // the blanks
    // At the end of the text the word before the position counts.
    EXPECT_EQ(t.word_at(16), (std::pair<std::size_t, std::size_t>{12, 16}));
}

TEST(EditText, LinesBreakAtCrLfAndWrapAtTheWidth)
{
    struct Case {
        const char* name;
        std::string text;
        int wrap_width;
        std::vector<std::string> lines;
    };
    // At 100 pixels, "eins zwei " fills exactly ten characters. At 50, "aaa b" would fit, but the
    // break goes back to behind the blank. A width below one character still takes one per line,
    // so wrapping advances. A final CR LF opens an empty last line.
    const std::vector<Case> cases = {
        {"empty", "", 0, {""}},
        {"hard breaks", "ab\r\n\r\ncd\r\n", 0, {"ab", "", "cd", ""}},
        {"no wrap without a width", "eins zwei drei", 0, {"eins zwei drei"}},
        {"wrap after the last blank that fits", "eins zwei drei", 100, {"eins zwei ", "drei"}},
        {"blanks hang at the line's end", "ab     cd", 40, {"ab     ", "cd"}},
        {"a word longer than the line is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"wrap and hard breaks together", "aaa bbb\r\nc", 50, {"aaa ", "bbb", "c"}},
        {"narrower than a character", "abc", 5, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        const EditText t = model(c.text, c.wrap_width);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < t.line_count(); ++i)
            got.emplace_back(t.line_text(i));
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

TEST(EditText, LineIndexLengthAndLineFromChar)
{
    const EditText t = model("eins zwei\r\ndrei", 60);
    ASSERT_EQ(t.line_count(), 3u); // "eins ", "zwei", "drei"
    struct Case {
        std::size_t position, line;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {4, 0}, {5, 1}, {9, 1}, {11, 2}, {15, 2}, {99, 2}})
        EXPECT_EQ(t.line_from_char(c.position), c.line) << "position " << c.position;
    EXPECT_EQ(t.lines()[1].start, 5u);
    EXPECT_EQ(t.lines()[1].length, 4u);
    EXPECT_EQ(t.lines()[2].start, 11u);
    // A soft break is written as CR CR LF, so it can be told from a real CR LF.
    EXPECT_EQ(t.text_with_soft_breaks(), "eins \r\r\nzwei\r\ndrei");

    // A single-line field keeps everything on one line.
    EditText s;
    // With multiline off, the wrap width of 20 has no effect and CR LF counts as two ordinary
    // characters: 9 times 10 is 90.
    s.layout(tens(20, false));
    s.set_text("ab\r\ncd ef");
    EXPECT_EQ(s.line_count(), 1u);
    EXPECT_EQ(s.line_width(0), 90);
}

TEST(EditText, PositionsAndPixelsWithTabStops)
{
    EditText t;
    EditText::Measure m = tens();
    m.tab_stops = {25, 60};
    t.layout(m);
    t.set_text("a\tb\tc\td");
    // a at 0, tab to 25, b at 25, tab to 60, c at 60, past the stops every 35: 95.
    EXPECT_EQ(t.x_of(0, 2), 25);
    EXPECT_EQ(t.x_of(0, 4), 60);
    // The c ends at 70. The distance between the last two stops, 60 - 25 = 35, carries on from 60;
    // the tab_width of 40 plays no part here.
    EXPECT_EQ(t.x_of(0, 6), 95);
    // The tab covers 10 to 25, so its middle is 17.5 and 24 falls to the position behind it.
    EXPECT_EQ(t.position_at(0, 24), 2u); // nearer the tab's end than its start
    EXPECT_EQ(t.position_at(0, 3), 0u);
    EXPECT_EQ(t.position_at(0, 999), 7u);
}

} // namespace
} // namespace zorv
