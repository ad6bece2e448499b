// The script of user actions: its reader, which splits each line into words
// and checks every step before a script is played, and the words the reader
// and the player share (numbers, and the names of control ids, keys, scroll
// actions and message box answers).
#include "platform/user/window_internal.h"
#include "platform/user/window_script.h"

#include <charconv>

namespace zelp::platform::win {
namespace {

// One row of a word table. Lookup folds the script's word to upper case but compares the name as
// it stands, so a name with a lower-case letter in a table would not be found.
struct Named {
    const char* name;
    long long value;
};

constexpr Named kIds[] = {{"IDOK", IDOK},       {"IDCANCEL", IDCANCEL}, {"IDABORT", IDABORT},
                          {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE}, {"IDYES", IDYES},
                          {"IDNO", IDNO}};
constexpr Named kKeys[] = {{"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"TAB", VK_TAB},
                           {"SPACE", VK_SPACE},   {"BACK", VK_BACK},     {"DELETE", VK_DELETE},
                           {"UP", VK_UP},         {"DOWN", VK_DOWN},     {"LEFT", VK_LEFT},
                           {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},     {"END", VK_END},
                           {"PRIOR", VK_PRIOR},   {"NEXT", VK_NEXT},     {"F1", VK_F1}};
constexpr Named kScrolls[] = {
    {"LINEUP", SB_LINEUP},      {"LINEDOWN", SB_LINEDOWN}, {"PAGEUP", SB_PAGEUP},
    {"PAGEDOWN", SB_PAGEDOWN},  {"TOP", SB_TOP},           {"BOTTOM", SB_BOTTOM},
    {"THUMB", SB_THUMBPOSITION}};
constexpr Named kAnswers[] = {{"OK", IDOK},        {"CANCEL", IDCANCEL}, {"YES", IDYES},
                              {"NO", IDNO},        {"ABORT", IDABORT},   {"RETRY", IDRETRY},
                              {"IGNORE", IDIGNORE}};
// One day in milliseconds, 86,400,000. It is the upper limit CheckStep sets for wait.
constexpr long long kLongestWait = 24LL * 60 * 60 * 1000;
// The properties expect can test. CheckStep compares them without folding, so "Text" is unknown
// although "idok" matches IDOK.
constexpr const char* kProperties[] = {"text", "checked", "enabled", "visible", "cursel",
                                       "data", "count",   "pos",     "focus"};

// Linear search that ignores ASCII case. On a miss value keeps what it had, so callers go by the
// result.
template <size_t N>
bool Lookup(const Named (&table)[N], const std::string& word, long long& value) {
    std::string key = ScriptUpper(word);
    for (const auto& n : table) {
        if (key == n.name) {
            value = n.value;
            return true;
        }
    }
    return false;
}

} // namespace

std::string ScriptUpper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// Reads a whole word as a decimal or 0x number with an optional minus, so "-0x10" gives -16. An
// empty word, trailing text as in "12a", a second minus and a value beyond the signed range all
// fail and leave value untouched.
bool ScriptNumber(const std::string& word, long long& value) {
    std::string_view v = word;
    bool negative = !v.empty() && v[0] == '-';
    if (negative)
        v.remove_prefix(1);
    int base = 10;
    // The size test needs a digit after the prefix. A bare "0x" stays decimal, where parsing stops
    // at the x and the word is refused.
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v.remove_prefix(2);
    }
    unsigned long long u = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), u, base);
    // The sign is off by now, so the magnitude must fit a positive long long. That keeps both
    // casts below in range and also refuses the lowest 64-bit value, whose magnitude is one
    // larger.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || u > 0x7FFFFFFFFFFFFFFFull)
        return false;
    value = negative ? -static_cast<long long>(u) : static_cast<long long>(u);
    return true;
}

bool ScriptLookup(ScriptWords words, const std::string& word, long long& value) {
    switch (words) {
    case ScriptWords::Ids:
        return Lookup(kIds, word, value);
    case ScriptWords::Keys:
        return Lookup(kKeys, word, value);
    case ScriptWords::Scrolls:
        return Lookup(kScrolls, word, value);
    case ScriptWords::Answers:
        return Lookup(kAnswers, word, value);
    }
    return false;
}

namespace {

// A target is self or a path of ids parted by slashes, each a number or a name from kIds:
// "100/IDOK" passes. This checks the form and does not look for a window.
bool TargetWord(const std::string& word) {
    if (word == "self")
        return true;
    size_t start = 0;
    for (;;) {
        size_t slash = word.find('/', start);
        std::string part =
            word.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        long long v = 0;
        // An empty part is neither a number nor a name, so "/5", "5/" and "5//6" are refused here.
        if (!ScriptNumber(part, v) && !Lookup(kIds, part, v))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// Splits a line into words; false with the reason on a bad quote.
bool Words(std::string_view line, std::vector<std::string>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        // A quote counts only at the start of a word; inside a bare word it is an ordinary
        // character, as is a backslash. A quoted word may hold blanks or be empty, and "" still
        // yields an argument.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // The character after a backslash is taken as it is, which lets a quote or a
                // backslash into the word. Only n is changed, to a line break. A backslash that
                // ends the line is kept, and the word then fails as unterminated.
                if (c == '\\' && i < line.size()) {
                    c = line[i++];
                    if (c == 'n')
                        c = '\n';
                }
                word.push_back(c);
            }
            if (!closed) {
                why = "unterminated quote";
                return false;
            }
            // Without this test "a"b would split into two words with no blank between them.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                why = "text after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word.push_back(line[i++]);
        }
        out.push_back(std::move(word));
    }
    return true;
}

// Returns an empty string for a good step and the reason for a bad one. Verbs are matched exactly,
// in lower case. Each branch checks the argument count first, since the lines after it index args
// directly.
std::string CheckStep(const WindowScriptStep& step) {
    const auto& a = step.args;
    const std::string& v = step.verb;
    long long n = 0;
    auto count = [&](size_t low, size_t high) -> std::string {
        if (a.size() < low || a.size() > high) {
            return v + " takes " +
                   (low == high ? std::to_string(low)
                                : std::to_string(low) + " to " + std::to_string(high)) +
                   " argument" + (high == 1 ? "" : "s");
        }
        return {};
    };
    // A missing argument passes, which is how f1 works without a target; for the other verbs count
    // has already made sure it is there.
    auto target = [&](size_t i) -> std::string {
        return i < a.size() && !TargetWord(a[i]) ? "bad target '" + a[i] + "'" : std::string{};
    };
    std::string e;
    if (v == "click" || v == "rclick" || v == "move" || v == "focus") {
        if (!(e = count(1, 1)).empty())
            return e;
        return target(0);
    }
    if (v == "select") {
        if (!(e = count(2, 2)).empty() || !(e = target(0)).empty())
            return e;
        return ScriptNumber(a[1], n) ? "" : "bad item data '" + a[1] + "'";
    }
    if (v == "type" || v == "paste") {
        if (!(e = count(2, 2)).empty())
            return e;
        return target(0);
    }
    if (v == "key") {
        if (!(e = count(1, 1)).empty())
            return e;
        return Lookup(kKeys, a[0], n) ? "" : "unknown key '" + a[0] + "'";
    }
    if (v == "scroll") {
        if (!(e = count(2, 3)).empty() || !(e = target(0)).empty())
            return e;
        if (!Lookup(kScrolls, a[1], n))
            return "unknown scroll action '" + a[1] + "'";
        // Both sides must agree: "scroll 5 THUMB 40" passes, while "scroll 5 THUMB" and "scroll 5
        // TOP 40" fail. The test relies on n still holding the action that Lookup found.
        if ((n == SB_THUMBPOSITION) != (a.size() == 3))
            return "THUMB and only THUMB takes a position";
        return a.size() == 3 && !ScriptNumber(a[2], n) ? "bad position '" + a[2] + "'" : "";
    }
    if (v == "f1") {
        if (!(e = count(0, 1)).empty())
            return e;
        return target(0);
    }
    if (v == "answer") {
        if (!(e = count(2, 2)).empty())
            return e;
        // Just the second argument is checked; the first may be any text.
        return Lookup(kAnswers, a[1], n) ? "" : "unknown answer '" + a[1] + "'";
    }
    if (v == "end") {
        if (!(e = count(1, 1)).empty())
            return e;
        return ScriptNumber(a[0], n) || Lookup(kIds, a[0], n) ? "" : "bad value '" + a[0] + "'";
    }
    if (v == "expect") {
        if (!(e = count(2, 3)).empty() || !(e = target(0)).empty())
            return e;
        bool known = false;
        for (const char* p : kProperties)
            known = known || a[1] == p;
        if (!known)
            return "unknown property '" + a[1] + "'";
        // focus stands alone with its target, so two arguments in all, and the other properties
        // need a third. After this a[2] exists whenever the property is not focus.
        if ((a[1] == "focus") != (a.size() == 2))
            return a[1] == "focus" ? "focus takes no value" : a[1] + " needs a value";
        // text is compared with any string, so its value is exempt from the number check.
        if (a[1] != "text" && a[1] != "focus" && !ScriptNumber(a[2], n))
            return "bad number '" + a[2] + "'";
        return "";
    }
    if (v == "dump")
        return count(0, 0);
    if (v == "wait") {
        if (!(e = count(1, 1)).empty())
            return e;
        return ScriptNumber(a[0], n) && n >= 0 && n <= kLongestWait
                   ? ""
                   : "bad time '" + a[0] + "' (0 to " + std::to_string(kLongestWait) + " ms)";
    }
    return "unknown action '" + v + "'";
}

} // namespace
} // namespace zelp::platform::win

namespace zelp::platform {

using namespace win;

// On failure words keeps those read before the bad one, and why, which may be null, gets the
// reason without a line number.
bool SplitWindowScriptLine(std::string_view line, std::vector<std::string>& words,
                           std::string* why) {
    words.clear();
    std::string reason;
    if (win::Words(line, words, reason))
        return true;
    if (why != nullptr)
        *why = reason;
    return false;
}

// Stops at the first bad line. out then still holds the steps before it, so a caller must heed the
// result before playing them. Empty text gives a script without steps and succeeds.
bool ParseWindowScript(std::string_view text, WindowScript& out, std::string* why) {
    out.steps.clear();
    int lineNo = 0;
    size_t pos = 0;
    // pos may equal the size: that is the empty line after a final line break, or empty text. The
    // breaks on end == text.size() finish the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines are counted too, so the number matches the line in an editor.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        // A # opens a comment only as the first non-blank character; later in a line it belongs to
        // a word.
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size())
                break;
            continue;
        }
        std::vector<std::string> words;
        std::string reason;
        if (!Words(line, words, reason)) {
            if (why != nullptr)
                *why = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        }
        WindowScriptStep step;
        step.line = lineNo;
        // The line has a non-blank character, so a successful Words has left at least one word and
        // front() is valid.
        step.verb = words.front();
        step.args.assign(words.begin() + 1, words.end());
        reason = CheckStep(step);
        if (!reason.empty()) {
            if (why != nullptr)
                *why = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        }
        out.steps.push_back(std::move(step));
        if (end == text.size())
            break;
    }
    return true;
}

} // namespace zelp::platform
