/*
 * Turns parsed style selectors into an interned, pre-grouped form that can be tested against
 * widgets, and scores each one by specificity. CompiledSimpleSelector::compile handles one simple
 * selector. CompiledSelector::compile makes the last simple selector the subject, turns its states
 * into a state mask, and lists the earlier ones as ancestors, nearest first. Matching checks the
 * mask's impossible flag, then the subject, then the parent chain for the ancestors, and the
 * widget's states last.
 */
#include "VQ/VWL/Style/CompiledSelector.h"

#include "VQ/VWL/Widget/Widget.h"

namespace VQ::VWL {

CompiledSimpleSelector CompiledSimpleSelector::compile(const SimpleSelector& simple)
{
    CompiledSimpleSelector compiled;
    // "*" is stored exactly like a selector with no type at all.
    compiled.type = InternedName(simple.type == "*" ? std::string_view() : std::string_view(simple.type));
    compiled.style = InternedName(simple.style);
    compiled.id = InternedName(simple.id);
    for (const auto& attribute : simple.attributes) {
        const InternedName name(attribute.name);
        // Tests on one attribute name share an entry, so matches looks that attribute up only
        // once. For example, [a^=x][a$=y] gives one entry for a holding two tests, while
        // attributeCount becomes 2.
        auto it = std::find_if(compiled.attributes.begin(), compiled.attributes.end(),
                               [&](const tAttribute& a) { return a.name == name; });
        if (it == compiled.attributes.end()) {
            compiled.attributes.push_back({name, {}});
            it = compiled.attributes.end() - 1;
        }
        it->tests.push_back({attribute.op, attribute.value});
        ++compiled.attributeCount;
    }
    return compiled;
}

// Each part has its own band: an id adds 0x1000000, a style 0x10000, each attribute test 16 and a
// type 1. For example, Button.big[x=v][y=w] scores 0x10000 + 32 + 1 = 65569.
// CompiledSelector::compile adds 256 per tested state, which falls between attributes and styles.
std::uint32_t CompiledSimpleSelector::specificity() const
{
    std::uint32_t s = 0;
    if (!id.isNone())
        s += 0x1000000;
    if (!style.isNone())
        s += 0x10000;
    s += 16u * static_cast<std::uint32_t>(attributeCount);
    if (!type.isNone())
        s += 1;
    return s;
}

// Any operator other than these five fails. An empty test value passes ^=, $= and *= for every
// widget value.
bool attributeTestHolds(const std::string& op, const std::string& testValue, const std::string& widgetValue)
{
    if (op == "=")
        return widgetValue == testValue;
    if (op == "^=")
        return widgetValue.starts_with(testValue);
    if (op == "$=")
        return widgetValue.ends_with(testValue);
    if (op == "*=")
        return widgetValue.find(testValue) != std::string::npos;
    if (op == "!=")
        return widgetValue != testValue;
    return false;
}

namespace {

// A selector without a type matches every widget type. A selector type without '<' also matches a
// templated widget type when the text before its first '<' is equal: "List" matches "List<Item>",
// but "List<Item>" only matches exactly.
bool typeMatches(InternedName selectorType, InternedName widgetType)
{
    if (selectorType.isNone() || selectorType == widgetType)
        return true;
    const std::string& wanted = selectorType.text();
    if (wanted.find('<') != std::string::npos)
        return false;
    const std::string& actual = widgetType.text();
    const auto bracket = actual.find('<');
    return bracket != std::string::npos && actual.compare(0, bracket, wanted) == 0;
}

} // namespace

bool CompiledSimpleSelector::matches(const Widget& widget) const
{
    if (!id.isNone() && id != widget.id())
        return false;
    if (!style.isNone() && style != widget.styleName())
        return false;
    if (!typeMatches(type, widget.typeName()))
        return false;
    for (const auto& attribute : attributes) {
        const std::string* text = nullptr;
        bool isFlag = false;
        bool flag = false;
        // A widget lacking the attribute fails the selector, even for the != operator.
        if (!widget.findAttribute(attribute.name, text, isFlag, flag))
            return false;
        for (const auto& test : attribute.tests) {
            // A flag is compared with the test's truth, whatever the operator.
            if (isFlag ? flag != (test.value == "true" || test.value == "yes")
                       : !attributeTestHolds(test.op, test.value, *text))
                return false;
        }
    }
    return true;
}

// An empty selector, or any subject state not named in kStyleStateNames, sets
// stateMask.impossible, so the selector never matches. Only the subject's states are read, since
// ancestors are compiled without them.
std::shared_ptr<const CompiledSelector> CompiledSelector::compile(const StyleSelector& selector,
                                                                  const std::string& sheet, int line)
{
    auto compiled = std::make_shared<CompiledSelector>();
    compiled->sheet = sheet;
    compiled->line = line;
    const auto& simples = selector.simpleSelectors;
    if (simples.empty()) {
        compiled->stateMask.impossible = true;
        return compiled;
    }
    compiled->subject = CompiledSimpleSelector::compile(simples.back());
    for (const auto& state : simples.back().states) {
        int index = -1;
        for (int i = 0; i < kStyleStateCount; ++i)
            if (kStyleStateNames[i] == state.name)
                index = i;
        if (index < 0) {
            compiled->stateMask.impossible = true;
            continue;
        }
        compiled->stateMask.entries[index] = state.negated ? StateMask::kOff : StateMask::kOn;
    }
    compiled->specificity = compiled->subject.specificity() + 256u * compiled->stateMask.testedCount();
    // Counts down from the next-to-last simple selector, so ancestors[0] is the nearest.
    // relations[i] joins simples[i] and simples[i+1], so A::B C gives ancestors B (descendant)
    // then A (child). A missing relation counts as descendant.
    for (std::size_t i = simples.size() - 1; i-- > 0;) {
        const bool child = i < selector.relations.size() && selector.relations[i] == StyleSelector::RelationChild;
        compiled->ancestors.push_back({CompiledSimpleSelector::compile(simples[i]), child});
        compiled->specificity += compiled->ancestors.back().selector.specificity();
    }
    return compiled;
}

// Places each ancestor entry on the widget's parent chain above the previous match, taking the
// first match found upward; a child entry is tried only one level above. If a later entry fails,
// the whole placement is retried with ancestors[0] one level higher.
bool CompiledSelector::ancestorsMatch(const Widget& widget) const
{
    if (ancestors.empty())
        return true;
    // Each retry lets the first entry match one level further up.
    for (const Widget* start = widget.parent(); start; start = start->parent()) {
        const Widget* from = start;
        bool failed = false;
        for (std::size_t i = 0; i < ancestors.size(); ++i) {
            const auto& entry = ancestors[i];
            const Widget* found = nullptr;
            for (const Widget* w = from; w; w = w->parent()) {
                if (entry.selector.matches(*w)) {
                    found = w;
                    break;
                }
                if (entry.child)
                    break;
                // The first entry is tried only at the retry's level.
                if (i == 0)
                    break;
            }
            if (!found) {
                failed = true;
                break;
            }
            from = found->parent();
        }
        if (!failed)
            return true;
        // A child first entry may only sit at the widget's own parent, so no higher start can
        // succeed.
        if (ancestors.front().child)
            return false;
    }
    return false;
}

bool CompiledSelector::matchesIgnoringStates(const Widget& widget) const
{
    return !stateMask.impossible && subject.matches(widget) && ancestorsMatch(widget);
}

bool CompiledSelector::matches(const Widget& widget) const
{
    return matchesIgnoringStates(widget) && stateMask.agrees(widget.states());
}

} // namespace VQ::VWL
