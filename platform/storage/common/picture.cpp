/*
 * Parses a picture into a tree of nodes, compiles the tree into a state machine, and runs that
 * machine over a value. The Parser walks the decoded characters once by recursive descent, and
 * each error names a position counted from 1. stateCount bounds the machine's size before any
 * state is built. compile lays the states out back to front, each leading to the state after it,
 * with state 0 as the accepting one. matches() advances the set of live states one character at a
 * time. fill() does the same while recording which state read each character, then walks back
 * along the preferred way to apply case conversions.
 */
#include "platform/storage/common/picture.h"

#include "platform/core/utf8.h"
#include "platform/storage/common/storage.h"

#include <algorithm>
#include <unicode/uchar.h>

namespace storage {

namespace {

// Only ASCII digits match #, while letters of every script match ?.
bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// Letters of every script, as Unicode classes them (ICU).
bool isLetter(char32_t c)
{
    return u_isalpha(UChar32(c));
}

// Simple one-to-one case mappings, so a converted value keeps its length in characters.
char32_t toLower(char32_t c)
{
    return char32_t(u_tolower(UChar32(c)));
}

char32_t toUpper(char32_t c)
{
    return char32_t(u_toupper(UChar32(c)));
}

// Literals of a picture match without regard to case.
char32_t folded(char32_t c)
{
    // Simple folding maps one character to one, so a literal still consumes exactly one character
    // of the value.
    return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
}

std::string quoted(const std::string& picture)
{
    return "'" + picture + "'";
}

}  // namespace

// The parsed picture, before it is compiled to states.
struct Picture::Node {
    enum class Type { Atom, Sequence, Choice, Optional, Star, Repeat };
    Type type = Type::Sequence;
    State atom;               // for Atom
    std::uint32_t count = 0;  // for Repeat
    std::vector<Node> children;
};

class Picture::Parser {
public:
    // m_text is held by reference and used only in messages; the constructor's temporary Parser
    // never outlives it.
    Parser(const std::string& text, std::u32string symbols) : m_text(text), m_s(std::move(symbols)) {}

    Node parse()
    {
        // Only an empty picture fails here; a picture of commas alone fails in choice() as an
        // empty alternative.
        if (m_s.empty())
            fail("it is empty");
        Node node = choice(0, 0, 0);
        if (m_i < m_s.size())  // only a closing bracket stops the top level early
            fail("'" + Utf8::encode(m_s.substr(m_i, 1)) + "' at character " + position(m_i) +
                 " closes nothing");
        return node;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw EngineError(code::InvalidPicture, "Invalid picture " + quoted(m_text) + ": " + what);
    }

    static std::string position(std::size_t index) { return std::to_string(index + 1); }

    // Alternatives separated by ',' up to `closer` (0 at the top level).
    Node choice(int depth, char32_t closer, std::size_t opened)
    {
        // depth counts the groups and repetitions around this point; opened is where the bracket
        // that began this level stands, for the message.
        if (depth > MaxNesting)
            fail("groups and repetitions nest deeper than " + std::to_string(MaxNesting) +
                 " levels at character " + position(opened));
        Node node{Node::Type::Choice, {}, 0, {}};
        for (;;) {
            const std::size_t start = m_i;
            Node alternative = sequence(depth, closer);
            const bool comma = m_i < m_s.size() && m_s[m_i] == ',';
            // An empty alternative is refused unless it is the only one. In "{a,}", 'a' is read,
            // the comma is skipped, and the empty second alternative fails at character 4; a lone
            // empty group is left to item().
            if (alternative.children.empty() && (comma || !node.children.empty()))
                fail("the alternative at character " + position(start) + " is empty");
            node.children.push_back(std::move(alternative));
            if (!comma)
                break;
            ++m_i;
        }
        // A single alternative is unwrapped, so item() can see an empty group as an empty
        // Sequence.
        if (node.children.size() == 1)
            return std::move(node.children.front());
        return node;
    }

    Node sequence(int depth, char32_t closer)
    {
        Node node{Node::Type::Sequence, {}, 0, {}};
        while (m_i < m_s.size()) {
            const char32_t c = m_s[m_i];
            // Inside '[' a '}' (or inside '{' a ']') is a mismatched closer and fails at once; at
            // the top level both end the sequence, and parse() reports them.
            if (c == ',' || c == ']' || c == '}') {
                if (closer == 0 || c == ',' || c == closer)
                    break;
                fail("'" + std::string(1, char(c)) + "' at character " + position(m_i) +
                     " does not close the '" + (closer == ']' ? "[" : "{") + "' before it");
            }
            node.children.push_back(item(depth));
        }
        return node;
    }

    Node item(int depth)
    {
        const std::size_t at = m_i;
        // Callers reach item() only with m_i inside the text, so this read is in range.
        const char32_t c = m_s[m_i++];
        switch (c) {
        case '#': return atom(Kind::Digit, Convert::None);
        case '?': return atom(Kind::Letter, Convert::None);
        case '&': return atom(Kind::Letter, Convert::Upper);
        case '~': return atom(Kind::Letter, Convert::Lower);
        case '@': return atom(Kind::Any, Convert::None);
        case '!': return atom(Kind::Any, Convert::Upper);
        case ';':
            // A trailing ';' has nothing to take literally; otherwise the next character becomes a
            // literal even if it is a symbol, so ";#" matches only '#'.
            if (m_i == m_s.size())
                fail("';' at character " + position(at) + " has no character after it to take literally");
            return literal(m_s[m_i++]);
        case '*': return repetition(depth, at);
        case '[':
        case '{': {
            const char32_t closer = c == '[' ? ']' : '}';
            Node inner = choice(depth + 1, closer, at);
            if (m_i == m_s.size())
                fail("'" + std::string(1, char(c)) + "' at character " + position(at) + " is not closed");
            // choice() returned at the matching closer, since the end of the text has just been
            // ruled out; this skips that closer.
            ++m_i;
            if (inner.type == Node::Type::Sequence && inner.children.empty())
                fail("the group at character " + position(at) + " is empty");
            // '{}' only groups, so its choice is returned as it is; '[]' wraps it in Optional.
            if (c == '{')
                return inner;
            Node optional{Node::Type::Optional, {}, 0, {}};
            optional.children.push_back(std::move(inner));
            return optional;
        }
        default: return literal(c);
        }
    }

    Node repetition(int depth, std::size_t at)
    {
        std::uint32_t count = 0;
        bool counted = false;
        // Digits right after '*' are its count, so "*3#" is three digits. A literal digit has to
        // be escaped: "*;5" repeats '5', and "*3;5" is three '5's.
        while (m_i < m_s.size() && isDigit(m_s[m_i])) {
            count = count * 10 + std::uint32_t(m_s[m_i++] - '0');
            counted = true;
            // Checked after each digit, so count stays at most MaxStates before the next multiply
            // and cannot overflow. A count of 0 is accepted.
            if (count > MaxStates)
                fail("the repeat count at character " + position(at) + " is too large");
        }
        if (m_i == m_s.size() || m_s[m_i] == ',' || m_s[m_i] == ']' || m_s[m_i] == '}')
            fail("'*' at character " + position(at) + " is not followed by an item to repeat");
        // The repeated item sits one level deeper, so chains such as "**#" count toward MaxNesting
        // as groups do.
        if (depth + 1 > MaxNesting)
            fail("groups and repetitions nest deeper than " + std::to_string(MaxNesting) +
                 " levels at character " + position(at));
        // A written count, even 0, makes a Repeat; no digits make a Star.
        Node node{counted ? Node::Type::Repeat : Node::Type::Star, {}, count, {}};
        node.children.push_back(item(depth + 1));
        return node;
    }

    static Node atom(Kind kind, Convert convert)
    {
        Node node{Node::Type::Atom, {}, 0, {}};
        node.atom.kind = kind;
        node.atom.convert = convert;
        return node;
    }

    static Node literal(char32_t c)
    {
        Node node = atom(Kind::Literal, Convert::None);
        // Stored folded so accepts() can compare it with the folded character of the value.
        node.atom.literal = folded(c);
        return node;
    }

    const std::string& m_text;
    std::u32string m_s;
    std::size_t m_i = 0;
};

namespace {

// States a node compiles to, saturating at a bound so that counts nested in
// counts cannot overflow.
template <typename NodeT>
std::size_t stateCount(const NodeT& node, std::size_t bound)
{
    using Type = typename NodeT::Type;
    std::size_t total = 0;
    for (const NodeT& child : node.children) {
        total += stateCount(child, bound);
        // Once the partial sum passes the bound, the remaining children are not counted; bound + 1
        // is all a caller needs to see.
        if (total > bound)
            return bound + 1;
    }
    switch (node.type) {
    case Type::Atom: return 1;
    case Type::Sequence: return total;
    // A choice of k alternatives adds k - 1 Split states; Optional and Star add one Split each.
    // For example, "*2{#,?}" gives 2 atoms + 1 split = 3, times 2 = 6 states.
    case Type::Choice: return total + node.children.size() - 1;
    case Type::Optional:
    case Type::Star: return total + 1;
    case Type::Repeat:
        // total > bound / count tests total * count > bound without forming the product.
        if (node.count != 0 && total > bound / node.count)
            return bound + 1;
        return total * node.count;
    }
    return total;
}

}  // namespace

Picture::Picture(std::string_view utf8) : m_text(utf8)
{
    // Positions in messages count decoded characters, so the parser works on code points, not
    // bytes.
    const auto symbols = Utf8::decode(utf8);
    if (!symbols)
        throw EngineError(code::InvalidPicture, "Invalid picture " + quoted(m_text) + ": it is not valid UTF-8");
    const Node root = Parser(m_text, *symbols).parse();
    // The size is checked on the tree before any state exists. "*20000*20000#" passes each count
    // check but is refused here: the inner repeat is 20000 states, and 20000 > 20000 / 20000.
    if (stateCount(root, MaxStates) > MaxStates)
        throw EngineError(code::InvalidPicture, "Invalid picture " + quoted(m_text) +
                                                    ": its repetitions expand to more than " +
                                                    std::to_string(MaxStates) + " steps");
    // The extra slot is for the accepting state; the count matches what compile() adds node by
    // node.
    m_states.reserve(stateCount(root, MaxStates) + 1);
    m_states.push_back(State{});  // state 0 accepts the value
    // The root is compiled in front of state 0, and the state compile() returns is where matching
    // begins.
    m_start = compile(root, 0);
}

// Builds the states of `node` in front of the state `next` and returns the
// state to enter it by.
int Picture::compile(const Node& node, int next)
{
    const auto add = [this](State state) {
        m_states.push_back(state);
        return int(m_states.size() - 1);
    };
    // A Split reads nothing; out is the preferred way, explored first by addClosure().
    const auto split = [&](int first, int second) {
        State state;
        state.kind = Kind::Split;
        state.out = first;
        state.out2 = second;
        return add(state);
    };
    switch (node.type) {
    case Node::Type::Atom: {
        State state = node.atom;
        state.out = next;
        return add(state);
    }
    case Node::Type::Sequence:
        // Children are compiled last to first, so each is given the entry of the one after it.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            next = compile(*child, next);
        return next;
    case Node::Type::Choice: {
        // For {a,b,c}, c is built first, then a split between b and c, then a split between a and
        // that split. a is tried first, and every alternative leads on to next.
        int entry = compile(node.children.back(), next);
        for (auto child = node.children.rbegin() + 1; child != node.children.rend(); ++child)
            entry = split(compile(*child, next), entry);
        return entry;
    }
    // The body is preferred over skipping it, so fill() takes an optional part when it can.
    case Node::Type::Optional: return split(compile(node.children.front(), next), next);
    case Node::Type::Star: {
        // The loop state is made first so the body can lead back to it.
        const int loop = split(-1, next);
        const int body = compile(node.children.front(), loop);
        // The placeholder -1 is replaced once the body's entry is known; the body is preferred
        // over leaving, so repetitions take as much as they can.
        m_states[std::size_t(loop)].out = body;
        return loop;
    }
    case Node::Type::Repeat:
        // A body without states (such as *0#) would make the loop spin through
        // counts that the state bound never sees.
        if (stateCount(node.children.front(), MaxStates) == 0)
            return next;
        // Each copy is compiled in front of the previous one, so "*3#" becomes three Digit states
        // in a row and no counter is needed at run time.
        for (std::uint32_t k = 0; k < node.count; ++k)
            next = compile(node.children.front(), next);
        return next;
    }
    return next;
}

bool Picture::accepts(const State& state, char32_t c) const
{
    switch (state.kind) {
    case Kind::Digit: return isDigit(c);
    case Kind::Letter: return isLetter(c);
    case Kind::Any: return true;
    // The value's character is folded here, so a literal "a" in a picture matches 'A'.
    case Kind::Literal: return folded(c) == state.literal;
    case Kind::Split:
    // Split and Match never read a character. Only state 0 is a Match state, since every other
    // state is an atom or a split.
    case Kind::Match: return false;
    }
    return false;
}

void Picture::addClosure(int state, std::vector<int>& list, std::vector<std::uint32_t>& seen,
                         std::uint32_t generation, std::vector<int>& stack) const
{
    // The explicit stack avoids deep recursion through long chains of Splits.
    stack.assign(1, state);
    while (!stack.empty()) {
        const int s = stack.back();
        stack.pop_back();
        // seen marks states with the current generation, so one vector serves every step without
        // clearing. A state is listed once per step, which also ends Star loops whose body can be
        // empty, such as "*[a]".
        if (seen[std::size_t(s)] == generation)
            continue;
        seen[std::size_t(s)] = generation;
        const State& st = m_states[std::size_t(s)];
        if (st.kind == Kind::Split) {
            stack.push_back(st.out2);  // explored after the preferred way
            stack.push_back(st.out);
        } else {
            // Only reading states and the Match state are listed, in the order reached, which is
            // the order of preference.
            list.push_back(s);
        }
    }
}

bool Picture::matches(std::string_view utf8) const
{
    const auto value = Utf8::decode(utf8);
    return value && matches(std::u32string_view(*value));
}

bool Picture::matches(std::u32string_view value) const
{
    // Generations start at 1 and seen starts at 0, so no state counts as seen at first.
    std::vector<std::uint32_t> seen(m_states.size(), 0);
    std::vector<int> current, next, stack;
    std::uint32_t generation = 1;
    addClosure(m_start, current, seen, generation, stack);
    for (const char32_t c : value) {
        ++generation;
        next.clear();
        for (const int s : current) {
            const State& st = m_states[std::size_t(s)];
            if (accepts(st, c))
                addClosure(st.out, next, seen, generation, stack);
        }
        // With no live state left the value cannot match, so reading stops early.
        if (next.empty())
            return false;
        std::swap(current, next);
    }
    // An empty value matches when the start's closure already reaches state 0, as for "*#" or
    // "[a]".
    return std::find(current.begin(), current.end(), 0) != current.end();
}

std::optional<std::u32string> Picture::fill(std::u32string_view value) const
{
    // The same walk as matches(), keeping for every state reached which state
    // of the step before read the character, so the winning way can be traced
    // back. A state is claimed by the first (preferred) way that reaches it.
    struct Step {
        std::vector<int> states;
        std::vector<std::size_t> from;  // index into the previous step's states
    };
    // steps[i] holds the states alive before character i is read, so memory grows with the value's
    // length times the live states.
    std::vector<Step> steps(value.size() + 1);
    std::vector<std::uint32_t> seen(m_states.size(), 0);
    std::vector<int> stack;
    std::uint32_t generation = 1;
    addClosure(m_start, steps[0].states, seen, generation, stack);
    for (std::size_t i = 0; i < value.size(); ++i) {
        ++generation;
        Step& next = steps[i + 1];
        const Step& current = steps[i];
        for (std::size_t k = 0; k < current.states.size(); ++k) {
            const State& st = m_states[std::size_t(current.states[k])];
            if (!accepts(st, value[i]))
                continue;
            addClosure(st.out, next.states, seen, generation, stack);
            // Every state this closure added was reached from current state k, so from is padded
            // with k up to the new size. States already claimed by an earlier k keep their origin.
            next.from.resize(next.states.size(), k);
        }
        if (next.states.empty())
            return std::nullopt;
    }
    const auto& last = steps.back().states;
    // seen lists state 0 at most once per step, and it is kept by the most preferred way that
    // reached it.
    const auto accepted = std::find(last.begin(), last.end(), 0);
    if (accepted == last.end())
        return std::nullopt;
    std::u32string result(value);
    std::size_t index = std::size_t(accepted - last.begin());
    for (std::size_t i = value.size(); i > 0; --i) {
        // from[index] names the state of the step before that read character i - 1, and its
        // convert decides that character. With "&?" and "ab", the first character was read by the
        // & state, giving "Ab".
        index = steps[i].from[index];
        switch (m_states[std::size_t(steps[i - 1].states[index])].convert) {
        case Convert::Upper: result[i - 1] = toUpper(result[i - 1]); break;
        case Convert::Lower: result[i - 1] = toLower(result[i - 1]); break;
        case Convert::None: break;
        }
    }
    return result;
}

}  // namespace storage
