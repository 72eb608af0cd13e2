/*
 * Turns script lines and typed text into input events and plays them into the window manager.
 * Parsing puts an event in one of two stores: a queue that next() empties one event at a time, or
 * a list of events tied to a statement number, which next_at() and take_due() serve. deliver()
 * uses neither store: it translates a single event into key, character, mouse or posted window
 * messages. Typed text passes through escape parsing and conversion to the ANSI code page before
 * it is queued, so a character event holds a single byte.
 */
#include "platform/host/scripted_input.h"

#include "platform/kernel/codepage.h"
#include "platform/user/window_manager.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zorv {

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The key that types character `c` on the German layout, and whether Shift is held.
std::pair<std::uint8_t, bool> key_for_character(std::uint8_t c)
{
    // The virtual key of a letter is its capital's code: 'a' is 97, and 97 - 32 gives 65, 'A',
    // without Shift.
    if (c >= 'a' && c <= 'z')
        return {static_cast<std::uint8_t>(c - 32), false};
    if (c >= 'A' && c <= 'Z')
        return {c, true};
    if (c >= '0' && c <= '9')
        return {c, false};
    // Characters above 0x7F are given as Windows-1252 bytes. Two characters on the same key share
    // a code and differ in Shift, as '+' and '*' do on 0xBB.
    static const struct {
        std::uint8_t c, vk;
        bool shift;
    } keys[] = {
        {' ', 0x20, false}, {'!', '1', true}, {'"', '2', true}, {0xA7, '3', true},
        {'$', '4', true}, {'%', '5', true}, {'&', '6', true}, {'/', '7', true}, {'(', '8', true},
        {')', '9', true}, {'=', '0', true}, {'?', 0xDB, true}, {0xDF, 0xDB, false},
        {'+', 0xBB, false}, {'*', 0xBB, true}, {'#', 0xBF, false}, {'\'', 0xBF, true},
        {'-', 0xBD, false}, {'_', 0xBD, true}, {',', 0xBC, false}, {';', 0xBC, true},
        {'.', 0xBE, false}, {':', 0xBE, true}, {'<', 0xE2, false}, {'>', 0xE2, true},
        {0xE4, 0xDE, false}, {0xC4, 0xDE, true}, {0xF6, 0xC0, false}, {0xD6, 0xC0, true},
        {0xFC, 0xBA, false}, {0xDC, 0xBA, true}, {'^', 0xDC, false}, {0xB0, 0xDC, true},
    };
    for (const auto& k : keys)
        if (k.c == c)
            return {k.vk, k.shift};
    // Key 0 means that no key is known for the character; deliver() then sends the character
    // without key messages.
    return {0, false};
}

std::vector<std::string> words_of(std::string_view line)
{
    std::istringstream s{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; s >> w;)
        words.push_back(w);
    return words;
}

// Base 0 lets the prefix choose the base: "0x1B" is 27 and "010" is octal 8. The whole word must
// be used up, so "12a" is refused; stol throws on words without digits and on values out of range,
// and both end as nullopt.
std::optional<long> number(const std::string& s)
{
    try {
        std::size_t used = 0;
        long v = std::stol(s, &used, 0);
        if (used == s.size())
            return v;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

std::string parse_typed_text(std::string_view text, std::string* error)
{
    // Keeps the first bad escape and ignores later ones, because a message already in *error is
    // not overwritten. A null error pointer turns reporting off.
    auto unknown = [&](std::string_view escape) {
        if (error && error->empty())
            *error = "unknown escape \"" + std::string(escape)
                + "\" (known: \\n \\e \\b \\t \\xNN \\\\)";
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash at the very end has nothing to escape: it is reported, but still kept in the
        // text.
        if (c != '\\' || i + 1 >= text.size()) {
            if (c == '\\')
                unknown("\\");
            out.push_back(c);
            continue;
        }
        char e = text[++i];
        switch (e) {
        // Enter is a carriage return here because deliver() looks for '\r'; a line feed (10) would
        // be played as Ctrl+J.
        case 'n': out.push_back('\r'); break;
        case 'e': out.push_back('\x1B'); break;
        case 'b': out.push_back('\b'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case 'x':
            if (i + 2 < text.size() + 0 && hex_digit(text[i + 1]) >= 0 && i + 2 < text.size()
                && hex_digit(text[i + 2]) >= 0) {
                // "\x41" gives 4 * 16 + 1 = 65, 'A'. i stands on the 'x', so adding 2 leaves it on
                // the last digit and the loop steps past it.
                out.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
                i += 2;
            } else {
                // The message quotes up to four characters from the backslash on, fewer at the end
                // of the text. Just the "\x" is copied here; what follows goes through the loop as
                // ordinary text.
                unknown(text.substr(i - 1, std::min<std::size_t>(4, text.size() - (i - 1))));
                out += "\\x";
            }
            break;
        default:
            unknown(text.substr(i - 1, 2));
            out.push_back('\\');
            out.push_back(e);
            break;
        }
    }
    return out;
}

// Escape errors are not reported here, and a bad escape is queued as typed. parse_line() therefore
// checks the text before it calls this.
void ScriptedInput::add_typed(std::string_view text)
{
    // Typed text arrives in UTF-8 from the command line or the events file.
    for (char c : utf8_to_ansi(parse_typed_text(text))) {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::character;
        e.code = static_cast<std::uint8_t>(c);
        m_queue.push_back(e);
    }
}

// Stops at the first bad line. Events from the lines before it stay queued, so a caller that goes
// on after false would still play them.
bool ScriptedInput::load_events(const std::string& path, std::string& error)
{
    std::ifstream f(path);
    if (!f) {
        error = "cannot read the events file " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(f, line); ++number)
        if (!parse_line(line, error)) {
            // Puts the place before the message from parse_line(), as in "events.txt:3: mouse
            // needs X Y"; lines count from 1.
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    return true;
}

// Blank lines and lines starting with # succeed without adding an event. Every check comes before
// the first push, so a refused line adds nothing to either store.
bool ScriptedInput::parse_line(std::string_view line, std::string& error)
{
    std::string_view body = line;
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t'))
        body.remove_prefix(1);
    if (body.empty() || body.front() == '#')
        return true;
    // Drops the carriage return of Windows line ends and trailing blanks. Typed text loses its
    // final spaces this way; a last space can be written as \x20.
    while (!body.empty() && (body.back() == '\r' || body.back() == ' '))
        body.remove_suffix(1);
    std::uint64_t at = 0;
    auto words = words_of(body);
    if (words.empty()) // only blanks of other kinds (vertical tab, form feed)
        return true;
    // Three words are required so that a verb is left after the prefix is cut off. A bare "at 5"
    // falls through and is reported as an unknown event.
    if (words.size() >= 3 && words[0] == "at") {
        auto n = number(words[1]);
        // Zero is refused because at_statement 0 means the event waits in the ordinary queue.
        if (!n || *n <= 0) {
            error = "at needs a statement number";
            return false;
        }
        at = static_cast<std::uint64_t>(*n);
        // The prefix is cut from the text itself, not rebuilt from the words, so repeated spaces
        // inside a typed text survive.
        std::size_t pos = body.find(words[1]) + words[1].size();
        body = body.substr(pos);
        while (!body.empty() && body.front() == ' ')
            body.remove_prefix(1);
        words = words_of(body);
    }
    // Takes the event by value, so a caller can alter its own copy and push it again, as the click
    // verb does.
    auto push = [&](ScriptEvent e) {
        e.at_statement = at;
        if (at)
            m_at.push_back(e);
        else
            m_queue.push_back(e);
    };
    const std::string& verb = words[0];
    if (verb == "type") {
        std::string_view rest = body.substr(4);
        // One space separates the verb from its text; further ones are typed, so "type" followed
        // by two spaces and "a" types a space and then "a".
        if (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        // This first pass looks for errors and drops its result; add_typed() parses the text again
        // once it is known to be good.
        std::string escape_error;
        parse_typed_text(rest, &escape_error);
        if (!escape_error.empty()) {
            error = "type: " + escape_error;
            return false;
        }
        // add_typed() appends to m_queue whatever the timing, so the old size marks where the new
        // events begin. With 2 events before and 3 characters typed, entries 2 to 4 move to m_at
        // and the queue is back at 2.
        std::size_t before = m_queue.size();
        add_typed(rest);
        if (at) {
            // A typed text after a statement: all its keys at once.
            for (std::size_t i = before; i < m_queue.size(); ++i) {
                m_queue[i].at_statement = at;
                m_at.push_back(m_queue[i]);
            }
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(before), m_queue.end());
        }
        return true;
    }
    if (verb == "key") {
        if (words.size() < 2 || !number(words[1])) {
            error = "key needs a virtual-key code";
            return false;
        }
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::key;
        e.code = static_cast<std::uint8_t>(*number(words[1]));
        // The words may come in any order. Without "down" or "up" the event stays a full press:
        // "key 0x41 ctrl" presses and releases 0x41 while Ctrl is held.
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "down" || w == "up") {
                e.press = false;
                e.down = w == "down";
            } else if (w == "shift") {
                e.shift = true;
            } else if (w == "ctrl") {
                e.ctrl = true;
            } else if (w == "alt") {
                e.alt = true;
            } else {
                error = "unknown key word " + w;
                return false;
            }
        }
        push(e);
        return true;
    }
    bool screen = false;
    if (verb == "screen") {
        screen = true;
        // With "screen" removed, the mouse words have the same positions in both forms.
        words.erase(words.begin());
        if (words.empty() || words[0] != "mouse") {
            error = "screen must be followed by mouse";
            return false;
        }
    }
    if (words[0] == "mouse") {
        if (words.size() < 3 || !number(words[1]) || !number(words[2])) {
            error = "mouse needs X Y";
            return false;
        }
        ScriptEvent e;
        e.screen = screen;
        e.position = {static_cast<int>(*number(words[1])), static_cast<int>(*number(words[2]))};
        // A position alone is a move. A fourth word makes it a button event, whose action is a
        // click when no fifth word is given.
        if (words.size() == 3) {
            e.kind = ScriptEvent::Kind::mouse_move;
            push(e);
            return true;
        }
        e.kind = ScriptEvent::Kind::mouse_button;
        if (words[3] == "left" || words[3] == "right")
            e.button = words[3] == "left" ? 0 : 1;
        else {
            error = "mouse button must be left or right";
            return false;
        }
        const std::string action = words.size() > 4 ? words[4] : "click";
        if (action == "down")
            e.action = ScriptEvent::Action::down;
        else if (action == "up")
            e.action = ScriptEvent::Action::up;
        else if (action == "click")
            e.action = ScriptEvent::Action::click;
        else if (action == "dblclick")
            e.action = ScriptEvent::Action::dblclick;
        else {
            error = "unknown mouse action " + action;
            return false;
        }
        push(e);
        return true;
    }
    if (verb == "click" || verb == "menu") {
        if (words.size() < 2 || !number(words[1])) {
            error = verb + " needs an id";
            return false;
        }
        ScriptEvent e;
        e.kind = verb == "click" ? ScriptEvent::Kind::click : ScriptEvent::Kind::menu;
        e.id = static_cast<std::uint16_t>(*number(words[1]));
        if (e.kind == ScriptEvent::Kind::click) {
            // The press and the release of a click on a control come at two waits, as a
            // person's would: a program that stops waiting at the press (a child was
            // clicked) sees the control's command at its next wait.
            e.action = ScriptEvent::Action::down;
            push(e);
            e.action = ScriptEvent::Action::up;
        }
        // Reached by both verbs: it adds the release half of a click, or the single event of a
        // menu choice.
        push(e);
        return true;
    }
    if (verb == "close") {
        ScriptEvent e;
        e.kind = ScriptEvent::Kind::close;
        push(e);
        return true;
    }
    error = "unknown event " + verb;
    return false;
}

std::optional<ScriptEvent> ScriptedInput::next()
{
    if (m_queue.empty())
        return std::nullopt;
    ScriptEvent e = m_queue.front();
    m_queue.pop_front();
    return e;
}

// Zero can stand for "none" because parse_line() puts no event with statement 0 in m_at. Events
// waiting for 40, 12 and 30 give 12.
std::uint64_t ScriptedInput::next_at() const
{
    std::uint64_t n = 0;
    for (const ScriptEvent& e : m_at)
        if (n == 0 || e.at_statement < n)
            n = e.at_statement;
    return n;
}

// Compares with <=, so an event whose statement was already passed is still handed out. The result
// keeps the order of the script, not of the statement numbers: with n = 10, events for 9 and then
// 5 come back in that order.
std::vector<ScriptEvent> ScriptedInput::take_due(std::uint64_t n)
{
    std::vector<ScriptEvent> due;
    for (const ScriptEvent& e : m_at)
        if (e.at_statement <= n)
            due.push_back(e);
    std::erase_if(m_at, [n](const ScriptEvent& e) { return e.at_statement <= n; });
    return due;
}

void ScriptedInput::deliver(const ScriptEvent& e, WindowManager& user, std::uint16_t main_window)
{
    auto press = [&](std::uint8_t key) {
        user.input_key(key, true);
        user.input_key(key, false);
    };
    switch (e.kind) {
    case ScriptEvent::Kind::character: {
        const std::uint8_t c = e.code;
        // These must be tested before the Ctrl range: 13, 8 and 9 lie within 1 to 26 and would
        // otherwise be played as Ctrl+M, Ctrl+H and Ctrl+I.
        if (c == '\r' || c == '\b' || c == 0x1B || c == '\t') {
            press(c == '\r' ? vk::return_ : c == '\b' ? vk::back : c == 0x1B ? vk::escape : vk::tab);
        } else if (c >= 1 && c <= 26) {
            // Codes 1 to 26 are Ctrl with a letter: 3 gives 'A' + 3 - 1, which is 'C'.
            user.input_key(vk::control, true);
            press(static_cast<std::uint8_t>('A' + c - 1));
            user.input_key(vk::control, false);
        } else {
            // The character is sent between its key's down and up, with Shift held around both.
            // For 'A' that is Shift down, key down, character, key up, Shift up.
            auto [key, shift] = key_for_character(c);
            if (shift)
                user.input_key(vk::shift, true);
            if (key)
                user.input_key(key, true);
            user.input_char(c);
            if (key)
                user.input_key(key, false);
            if (shift)
                user.input_key(vk::shift, false);
        }
        break;
    }
    case ScriptEvent::Kind::key: {
        auto modifiers = [&](bool down) {
            if (e.shift)
                user.input_key(vk::shift, down);
            if (e.ctrl)
                user.input_key(vk::control, down);
            if (e.alt)
                user.input_key(vk::menu, down);
        };
        if (e.press) {
            modifiers(true);
            press(e.code);
            modifiers(false);
        } else {
            // Modifiers go down before the key and come up after it. A "down" line and a later
            // "up" line that both name ctrl therefore hold Ctrl over whatever is played between
            // them.
            if (e.down)
                modifiers(true);
            user.input_key(e.code, e.down);
            if (!e.down)
                modifiers(false);
        }
        break;
    }
    case ScriptEvent::Kind::mouse_move:
    case ScriptEvent::Kind::mouse_button: {
        Point p = e.position;
        // p is a copy, converted in place; positions marked as screen coordinates are used as they
        // are.
        if (!e.screen)
            user.ClientToScreen(main_window, p);
        if (e.kind == ScriptEvent::Kind::mouse_move) {
            user.input_mouse_move(p);
            break;
        }
        // The pointer is moved first, so the button messages follow a move to the same place.
        user.input_mouse_move(p);
        switch (e.action) {
        case ScriptEvent::Action::down: user.input_mouse_button(p, e.button, true); break;
        case ScriptEvent::Action::up: user.input_mouse_button(p, e.button, false); break;
        case ScriptEvent::Action::click:
            user.input_mouse_button(p, e.button, true);
            user.input_mouse_button(p, e.button, false);
            break;
        case ScriptEvent::Action::dblclick:
            user.input_mouse_button(p, e.button, true);
            user.input_mouse_button(p, e.button, false);
            // A double click is two full clicks, with the extra flag set on the second press
            // alone.
            user.input_mouse_button(p, e.button, true, true);
            user.input_mouse_button(p, e.button, false);
            break;
        }
        break;
    }
    case ScriptEvent::Kind::click: {
        // With no active window the search starts at the main window.
        std::uint16_t active = user.GetActiveWindow() ? user.GetActiveWindow() : main_window;
        // The active window's children first, then their descendants, nearest first.
        std::uint16_t control = user.child_with_id(active, e.id);
        std::vector<std::uint16_t> level = user.children(active);
        // Goes down one generation per round until the id is found or a level has no windows. If
        // an id occurs more than once, the shallowest match wins, and within a level the first one
        // listed.
        while (!control && !level.empty()) {
            std::vector<std::uint16_t> below;
            for (std::uint16_t child : level)
                for (std::uint16_t grandchild : user.children(child))
                    below.push_back(grandchild);
            for (std::uint16_t window : below)
                if (const Window* w = user.find(window); w && w->id == e.id) {
                    control = window;
                    break;
                }
            level = std::move(below);
        }
        Rect r;
        // A control that is not found, or has no rectangle, drops the event without a message, and
        // the script goes on.
        if (!control || !user.GetWindowRect(control, r))
            break;
        // Aims at the middle of the control: edges 10 and 50 give 30. The release half looks the
        // control up again, so it follows one that has moved since the press.
        Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        user.input_mouse_move(p);
        // A down event skips the release and an up event skips the press; other actions send both.
        if (e.action != ScriptEvent::Action::up)
            user.input_mouse_button(p, 0, true);
        if (e.action != ScriptEvent::Action::down)
            user.input_mouse_button(p, 0, false);
        break;
    }
    case ScriptEvent::Kind::menu:
        // Goes to the main window even when another window is active, unlike a click, which starts
        // from the active one.
        user.PostMessage(main_window, wm::command, e.id, 0);
        break;
    case ScriptEvent::Kind::close:
        // Closing is posted as the system command, so the window handles it as a request when it
        // takes the message.
        user.PostMessage(main_window, wm::syscommand, sc::close, 0);
        break;
    }
}

} // namespace zorv
