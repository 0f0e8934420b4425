/*
 * Parses one stylesheet buffer with a Boost.Spirit Qi grammar and passes what it reads to a
 * StyleParser2. Each complete rule goes to appendRule, @define and @import go to defineConstant
 * and importStylesheet, and expectation and colour errors go with their line to reportParserError.
 * Semantic actions build the current rule piece by piece in a BufferState, so they rely on firing
 * in parse order, and a rule is handed over only when its closing brace is read. Expectation
 * failures go to on_error handlers that report them and move the input on, so one bad statement
 * does not stop the rest of the buffer.
 */
#include "src/Style/StyleGrammar.h"

#include "VQ/VWL/Style/StyleParser2.h"

#include <boost/fusion/include/at_c.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/spirit/include/qi.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VQ::VWL {
namespace {

namespace qi = boost::spirit::qi;
namespace fusion = boost::fusion;

using It = const char*;
using tRange = boost::iterator_range<It>;

// Given to skipTo as the target meaning any line ending: CR LF, CR or LF.
constexpr char kEndOfLine = '\n';

// Numbers never read "nan" or "inf": those are identifiers in a stylesheet.
struct FloatPolicies : qi::real_policies<float> {
    template <typename Iterator, typename Attribute>
    static bool parse_nan(Iterator&, const Iterator&, Attribute&)
    {
        return false;
    }
    template <typename Iterator, typename Attribute>
    static bool parse_inf(Iterator&, const Iterator&, Attribute&)
    {
        return false;
    }
};

PropertyValue makeValue(PropertyValue::tValue value, Property::eUnit unit)
{
    PropertyValue result;
    result.value = std::move(value);
    result.unit = unit;
    return result;
}

// What an expectation failure names, as the message says it.
std::string expectedText(const boost::spirit::info& what)
{
    // Rule names reported as they are; a tag matching none of these nor the cases below gives
    // "unnamed-rule".
    static const std::array<std::string_view, 27> kNamedRules = {
        "Identifier",       "String",        "TypeSelector",    "StyleSelector",   "ElementSelector",
        "AttributeSelector", "StateSelector", "SimpleSelector",  "SelectorRelations", "Color",
        "NumericProperty",  "BoolProperty",  "URLProperty",     "ColorProperty",   "ConstantProperty",
        "StringProperty",   "Import",        "Declaration",     "Selectors",       "Properties",
        "ATDeclaration",    "Style",         "Statement",       "Stylesheet",      "ConstIdentifier",
        "QuotedString",     "Attribute"};
    const std::string& tag = what.tag;
    if (tag == "literal-char" || tag == "literal-string") {
        const auto* literal = boost::get<boost::spirit::utf8_string>(&what.value);
        const std::string text = literal ? *literal : std::string();
        // After a selector a relation could come instead of the '{', so the message offers both.
        if (text == "{")
            return "selector relation operator or {";
        if (text == "}")
            return "} or ;";
        return text;
    }
    if (tag == "eoi")
        return "statement, whitespace or eoi";
    if (tag == "symbols")
        return "keyword";
    if (tag == "ConstIdentifier")
        return "const identifier";
    if (tag == "Value")
        return "value declaration";
    if (tag == "Attribute")
        return "attribute declaration";
    if (tag == "QuotedString")
        return "string";
    if (std::find(kNamedRules.begin(), kNamedRules.end(), tag) != kNamedRules.end())
        return tag;
    return "unnamed-rule";
}

// What one buffer's parse builds up: the rule being read, its selectors and
// declarations, and the lines of the buffer for messages.
class BufferState {
public:
    // Records where each line begins so that lineAt can binary-search; CR LF is stepped over as
    // one ending. For example, "a", CR, LF, "b", CR, "c" gives line starts at offsets 0, 3 and 5.
    BufferState(StyleParser2& parser, std::string_view buffer, const std::string& name)
        : m_parser(parser), m_name(name)
    {
        const It begin = buffer.data();
        const It end = begin + buffer.size();
        m_lineStarts.push_back(begin);
        for (It p = begin; p != end; ++p) {
            if (*p == '\r' && p + 1 != end && p[1] == '\n')
                ++p;
            if (*p == '\r' || *p == '\n')
                m_lineStarts.push_back(p + 1);
        }
    }

    // Lines count from 1; "\r\n", "\r" and "\n" each end one.
    int lineAt(It position) const
    {
        return int(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position) - m_lineStarts.begin());
    }

    // Skips to the target character (kEndOfLine for any end of line) without
    // looking into comments; returns the position of the target, or the one
    // after it when it is consumed, or the end.
    static It skipTo(It from, It last, char target, bool consume)
    {
        It p = from;
        while (p != last) {
            // Comments are passed over whole, so a target inside one doesn't end the skip; an
            // unclosed block comment runs to the end.
            if (*p == '/' && p + 1 != last && p[1] == '/') {
                p += 2;
                while (p != last && *p != '\r' && *p != '\n')
                    ++p;
                continue;
            }
            if (*p == '/' && p + 1 != last && p[1] == '*') {
                p += 2;
                while (p != last && !(*p == '*' && p + 1 != last && p[1] == '/'))
                    ++p;
                p = p == last ? last : p + 2;
                continue;
            }
            if (target == kEndOfLine && (*p == '\r' || *p == '\n')) {
                if (!consume)
                    return p;
                // Consuming a CR LF pair steps over both characters.
                return p + ((*p == '\r' && p + 1 != last && p[1] == '\n') ? 2 : 1);
            }
            if (target != kEndOfLine && *p == target)
                return consume ? p + 1 : p;
            // An unclosed attribute selector ends where the block begins.
            if (target == ']' && (*p == '{' || *p == '}'))
                return p;
            ++p;
        }
        return last;
    }

    void beginStatement(It start) { m_statementStart = start; }

    // A statement that failed only after whitespace took it onto a new line
    // (a missing ";" at the end of a line) gives up its own lines only: the
    // next statement starts where the error is.
    It resumeAfterStatement(It where, It last) const
    {
        if (m_statementStart && lineAt(m_statementStart) < lineAt(where) && firstOnItsLine(where))
            return where;
        return skipTo(where, last, kEndOfLine, true);
    }

    void reportExpectation(It where, const boost::spirit::info& what)
    {
        m_parser.reportParserError(m_name, lineAt(where), "Expecting " + expectedText(what));
    }

    bool firstOnItsLine(It position) const
    {
        // lineAt is 1-based, hence the minus one; only spaces and tabs may come before the
        // position.
        const It lineStart = m_lineStarts[std::size_t(lineAt(position) - 1)];
        return std::all_of(lineStart, position, [](char c) { return c == ' ' || c == '\t'; });
    }

    // Resets the rule, so whatever a given-up rule had read is dropped. The rule's line is where
    // its selectors start.
    void beginRule(It start)
    {
        m_rule = StyleRule();
        m_rule.sheet = m_name;
        m_rule.line = lineAt(start);
    }
    void endRule()
    {
        m_parser.appendRule(std::move(m_rule));
        m_rule = StyleRule();
    }

    // A retried Selector starts again here, dropping any parts read before the failure.
    void beginSelector() { m_selector = StyleSelector(); }
    void endSelector() { m_rule.selectors.push_back(std::move(m_selector)); }

    void beginSimple(const std::string& type)
    {
        m_simple = SimpleSelector();
        m_simple.type = type;
    }
    // The argument is kept in the type text, so List then Item gives "List<Item>", the form that
    // typeMatches compares.
    void addTemplateArgument(const std::string& argument) { m_simple.type += "<" + argument + ">"; }
    void setStyle(const std::string& style) { m_simple.style = style; }
    void setId(const std::string& id) { m_simple.id = id; }
    void setAttribute(SimpleSelector::tAttrSelector attribute) { m_attribute = std::move(attribute); }
    // Copies m_attribute, which setAttribute filled once the name, operator and value were read;
    // this runs only when the ']' is read.
    void addAttribute() { m_simple.attributes.push_back(m_attribute); }
    void addState(bool negated, const std::string& name) { m_simple.states.push_back({name, negated}); }
    void addFirstSimple() { m_selector.simpleSelectors.push_back(m_simple); }
    // Each related simple selector brings its relation, so relations has one entry fewer than
    // simpleSelectors and relations[i] joins parts i and i+1.
    void addRelatedSimple(bool child)
    {
        m_selector.relations.push_back(child ? StyleSelector::RelationChild : StyleSelector::RelationDescendant);
        m_selector.simpleSelectors.push_back(m_simple);
    }

    void addDeclaration(const std::string& property, const PropertyValue& value)
    {
        m_rule.declarations.push_back({property, value});
    }

    void define(It at, const std::string& name, const PropertyValue& value)
    {
        m_parser.defineConstant(m_name, lineAt(at), name, value);
    }
    PropertyValue constant(It at, const std::string& name) { return m_parser.constantValue(m_name, lineAt(at), name); }
    void import(It at, const std::string& name) { m_parser.importStylesheet(m_name, lineAt(at), name); }

    // rgb gives alpha 255, rgba takes it from the fourth component; each
    // component keeps its low 8 bits.
    std::uint32_t color(It at, const std::vector<std::uint32_t>& components, std::size_t expected)
    {
        // A wrong number of components is reported and yields 0, which is fully transparent in
        // this 0xAARRGGBB layout.
        if (components.size() != expected) {
            m_parser.reportParserError(m_name, lineAt(at), "invalid color declaration");
            return 0;
        }
        const std::uint32_t alpha = expected == 4 ? (components[3] & 0xFFu) : 0xFFu;
        // For example, rgb(255, 128, 0) gives 0xFFFF8000, and a component of 300 keeps its low
        // byte, 44.
        return (alpha << 24) + ((components[0] & 0xFFu) << 16 | (components[1] & 0xFFu) << 8 | (components[2] & 0xFFu));
    }

private:
    StyleParser2& m_parser;
    const std::string m_name;
    std::vector<It> m_lineStarts;
    StyleRule m_rule;
    StyleSelector m_selector;
    SimpleSelector m_simple;
    SimpleSelector::tAttrSelector m_attribute;
    // Where the current top-level statement began; null after a recovery until the Stylesheet loop
    // marks the next one.
    It m_statementStart = nullptr;
};

// Handles a failure anywhere in Stylesheet: it reports the failure and moves the input to the
// resume point from resumeAfterStatement. Being registered with retry, it lets the whole
// Stylesheet rule start again from there.
struct StatementRecovery {
    BufferState* state;

    template <typename Args, typename Context>
    void operator()(Args& args, Context&, qi::error_handler_result&) const
    {
        It& first = fusion::at_c<0>(args);
        const It& where = fusion::at_c<2>(args);
        state->reportExpectation(where, fusion::at_c<3>(args));
        first = state->resumeAfterStatement(where, fusion::at_c<1>(args));
        state->beginStatement(nullptr);
    }
};

// Reports an expectation failure and moves on to where parsing resumes.
struct Recovery {
    BufferState* state;
    char target;
    bool consume;

    template <typename Args, typename Context>
    void operator()(Args& args, Context&, qi::error_handler_result&) const
    {
        It& first = fusion::at_c<0>(args);
        const It& last = fusion::at_c<1>(args);
        const It& where = fusion::at_c<2>(args);
        state->reportExpectation(where, fusion::at_c<3>(args));
        first = BufferState::skipTo(where, last, target, consume);
    }
};

// The PropertyValue the running rule synthesizes; value actions assign their result to it.
template <typename Context>
PropertyValue& resultOf(Context& context)
{
    return fusion::at_c<0>(context.attributes);
}

class StyleGrammar : public qi::grammar<It> {
public:
    explicit StyleGrammar(BufferState& state) : StyleGrammar::base_type(Stylesheet, "Stylesheet")
    {
        // Actions keep this pointer, so state must outlive the grammar, as it does in
        // parseStyleBuffer.
        BufferState* s = &state;
        defineLexical();
        defineSelectors(s);
        defineValues(s);
        defineStatements(s);
        nameRules();

        // Recovery: skip to a character, then try the construct again
        // (retry) or let the enclosing one go on from there (accept). A
        // declaration or rule given up leaves nothing behind: what it read
        // is only kept when it completes.
        qi::on_error<qi::retry>(AttributeSelector, Recovery{s, ']', true});
        // A bad selector loses the rest of its line and is read again from the next line.
        qi::on_error<qi::retry>(Selector, Recovery{s, kEndOfLine, true});
        // Not consuming the '}' lets Style still close the rule and keep its complete
        // declarations.
        qi::on_error<qi::accept>(Declaration, Recovery{s, '}', false});
        // The rule's '}' is consumed and the rule counts as read without endRule, so the statement
        // loop goes on with the next statement.
        qi::on_error<qi::accept>(Style, Recovery{s, '}', true});
        qi::on_error<qi::retry>(Stylesheet, StatementRecovery{s});
    }

private:
    void defineLexical()
    {
        Eol = qi::lit("\r\n") | qi::lit('\r') | qi::lit('\n');
        LineComment = qi::lit("//") >> *(qi::char_ - qi::char_("\r\n"));
        BlockComment = qi::lit("/*") >> *(qi::char_ - qi::lit("*/")) >> qi::lit("*/");
        // Comments count as whitespace, so they may stand wherever WS or -WS does.
        WS = +(qi::lit(' ') | qi::lit('\t') | Eol | LineComment | BlockComment);

        IdentChar = qi::char_("a-zA-Z0-9_-");
        // Identifiers start with a letter or '_'. Name takes the same characters in any order and
        // may be empty, so a bare '.' or '#' gives an empty style or id.
        Identifier %= qi::raw[qi::char_("a-zA-Z_") >> *IdentChar];
        Name %= qi::raw[*IdentChar];
        // The quote comes in as the rule's parameter. A string ends at the next matching quote,
        // has no escapes and may not cross a line.
        String %= qi::lit(qi::_r1) >> qi::raw[*(qi::char_ - qi::lit(qi::_r1) - qi::char_("\r\n"))] >> qi::lit(qi::_r1);
        QuotedString %= String(boost::phoenix::val('"')) | String(boost::phoenix::val('\''));
        // Consumes nothing and yields the current position, which actions pass on for line
        // numbers.
        Position %= qi::raw[qi::eps];
    }

    void defineSelectors(BufferState* s)
    {
        // '*' begins a simple selector with an empty type.
        TypeSelector = (qi::lit('*')[([s]() { s->beginSimple(std::string()); })]
                        | Identifier[([s](const std::string& type) { s->beginSimple(type); })])
                       >> -TemplateArgument;
        // Takes one identifier argument only, with optional spaces inside the brackets; once '<'
        // is read the rest is expected.
        TemplateArgument = qi::lit('<') > -WS
                           > Identifier[([s](const std::string& argument) { s->addTemplateArgument(argument); })] > -WS
                           > qi::lit('>');
        StyleSelector = qi::lit('.') > Name[([s](const std::string& style) { s->setStyle(style); })];
        ElementSelector = qi::lit('#') > Name[([s](const std::string& id) { s->setId(id); })];

        AttributeOperator.add("=", "=")("^=", "^=")("$=", "$=")("*=", "*=")("!=", "!=");
        // Both sides are identifiers, so a tested value can't be quoted or start with a digit.
        Attribute = (Identifier > AttributeOperator > Identifier)[([s](const auto& a) {
            s->setAttribute({fusion::at_c<0>(a), fusion::at_c<1>(a), fusion::at_c<2>(a)});
        })];
        // After '[' every part is expected, so a malformed attribute triggers the
        // AttributeSelector recovery.
        AttributeSelector = qi::lit('[') > -WS > Attribute > -WS > qi::lit(']')[([s]() { s->addAttribute(); })];
        // A ':' starts a state only if it is not the '::' of a child relation; a leading '!'
        // negates it, as in :!focus.
        StateSelector = (!qi::lit("::") >> qi::lit(':'))
                        > (qi::matches[qi::lit('!')] >> Identifier)[([s](const auto& a) {
                              s->addState(fusion::at_c<0>(a), fusion::at_c<1>(a));
                          })];
        // The type is required, and the parts must come in this order: type, style, id,
        // attributes, states.
        SimpleSelector = TypeSelector >> -StyleSelector >> -ElementSelector >> *AttributeSelector >> *StateSelector;

        ChildRelation %= -WS >> qi::lit("::") >> -WS >> qi::attr(true);
        // Whitespace is a descendant relation only if neither ',' nor '{' follows, so the space
        // before a comma or a rule's brace isn't one.
        DescendantRelation %= WS >> !(qi::lit(',') | qi::lit('{')) >> qi::attr(false);
        SelectorRelations %= ChildRelation | DescendantRelation;

        // Each simple selector is stored only once it is fully read, and the later ones are stored
        // together with the relation in front of them.
        Selector = qi::eps[([s]() { s->beginSelector(); })]
                   >> SimpleSelector[([s]() { s->addFirstSimple(); })]
                   >> *(SelectorRelations >> SimpleSelector)[([s](bool child) { s->addRelatedSimple(child); })]
                   >> -WS >> qi::eps[([s]() { s->endSelector(); })];
        Selectors = Selector % (qi::lit(',') >> -WS);
    }

    void defineValues(BufferState* s)
    {
        // Yields the unit's enum as uint32_t, the rule's attribute type; no unit gives UnitNone.
        Unit %= (qi::lit("px") >> qi::attr(std::uint32_t(Property::UnitPx)))
                | (qi::lit('%') >> qi::attr(std::uint32_t(Property::UnitPercent)))
                | qi::attr(std::uint32_t(Property::UnitNone));
        // An int only where the value ends with it; "1.5", "2e3" or "3 4" are floats.
        NumericProperty =
            (qi::int_parser<std::int32_t>() >> &(-WS >> Unit >> -WS >> (qi::lit(';') | qi::lit('}'))) >> -WS >> Unit)
                [([](const auto& a, auto& context) -> void {
                    // Reached only when an optional unit and then ';' or '}' follow the digits,
                    // checked without consuming them. Otherwise the float branch reads from the
                    // start again, so "12px;" is an int but "12.5px;" is a float.
                    resultOf(context) = makeValue(fusion::at_c<0>(a), Property::eUnit(fusion::at_c<1>(a)));
                })]
            | (qi::real_parser<float, FloatPolicies>() >> -WS >> Unit)[([](const auto& a, auto& context) -> void {
                  resultOf(context) = makeValue(fusion::at_c<0>(a), Property::eUnit(fusion::at_c<1>(a)));
              })];

        // Only whole words count, so "trueish" falls through to StringProperty.
        BoolProperty = (qi::lit("true") >> !IdentChar)[([](auto&, auto& context) -> void {
                           resultOf(context) = makeValue(true, Property::UnitBool);
                       })]
                       | (qi::lit("false") >> !IdentChar)[([](auto&, auto& context) -> void {
                             resultOf(context) = makeValue(false, Property::UnitBool);
                         })];

        // "url" in any case, then a quoted string in parentheses; after a whole-word "url" every
        // part is expected.
        URL %= (qi::no_case[qi::lit("url")] >> !IdentChar) > -WS > qi::lit('(') > -WS > QuotedString > -WS
               > qi::lit(')');
        URLProperty = URL[([](const std::string& url, auto& context) -> void {
            resultOf(context) = makeValue(url, Property::UnitUrl);
        })];

        // Comma-separated unsigned numbers; color checks how many there are.
        Components %= (qi::uint_parser<std::uint32_t>() >> -WS) % (qi::lit(',') >> -WS);
        // The Position after ')' gives the line for a count error; RGBA wants four components and
        // RGB three.
        RGBA = ((qi::no_case[qi::lit("rgba")] >> !IdentChar) > -WS > qi::lit('(') > -WS > Components > -WS
                > qi::lit(')') > Position)[([s](const auto& a, auto& context) -> void {
            fusion::at_c<0>(context.attributes) = s->color(fusion::at_c<1>(a).begin(), fusion::at_c<0>(a), 4);
        })];
        RGB = ((qi::no_case[qi::lit("rgb")] >> !IdentChar) > -WS > qi::lit('(') > -WS > Components > -WS
               > qi::lit(')') > Position)[([s](const auto& a, auto& context) -> void {
            fusion::at_c<0>(context.attributes) = s->color(fusion::at_c<1>(a).begin(), fusion::at_c<0>(a), 3);
        })];
        // Only the colour digits count: alpha digits are dropped and the
        // colour is opaque.
        HexDigits = qi::raw[+qi::char_("0-9a-fA-F")][([](const tRange& digits, auto& context) -> void {
            // Only the last six digits survive the mask, so #1A2B3C gives 0xFF1A2B3C and #121A2B3C
            // gives the same.
            std::uint32_t value = 0;
            for (const char c : digits)
                value = (value << 4) | std::uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            fusion::at_c<0>(context.attributes) = 0xFF000000u + (value & 0xFFFFFFu);
        })];
        HexColor %= qi::lit('#') > HexDigits;
        Color %= RGBA | RGB | HexColor;
        ColorProperty = Color[([](std::uint32_t color, auto& context) -> void {
            resultOf(context) = makeValue(color, Property::UnitColor);
        })];

        // The '$' is not part of the name passed on.
        ConstIdentifier %= qi::lit('$') > Identifier;
        ConstantProperty = (ConstIdentifier >> Position)[([s](const auto& a, auto& context) -> void {
            // The parser resolves the name at this point, using this line for its messages.
            resultOf(context) = s->constant(fusion::at_c<1>(a).begin(), fusion::at_c<0>(a));
        })];
        // Any other bare identifier is kept as text, such as an alignment keyword like left.
        StringProperty = Identifier[([](const std::string& text, auto& context) -> void {
            resultOf(context) = makeValue(text, Property::UnitText);
        })];

        // Order matters: "true", "false" and url(...) are tried before the identifier fallback
        // that would otherwise take them as text.
        Value %= NumericProperty | BoolProperty | URLProperty | ColorProperty | ConstantProperty | StringProperty;
    }

    void defineStatements(BufferState* s)
    {
        // After the property name every part is expected, so a bad value goes to the Declaration
        // recovery.
        Declaration = (Identifier > -WS > qi::lit(':') > -WS > Value > -WS)[([s](const auto& a) {
            s->addDeclaration(fusion::at_c<0>(a), fusion::at_c<1>(a));
        })];
        Properties = Declaration % (qi::lit(';') >> -WS);
        // beginRule runs before the selectors so the rule's line is where they start. The body may
        // be empty or end with one ';', and endRule hands the rule over only on '}'.
        Style = (qi::raw[qi::eps][([s](const tRange& at) { s->beginRule(at.begin()); })] >> Selectors) > -WS
                > qi::lit('{') > -WS > -Properties > -(qi::lit(';') >> -WS) > -WS
                > qi::lit('}')[([s]() { s->endRule(); })];

        // @define and @import need whitespace after the keyword; the Position after the value or
        // URL gives the line.
        Define = (qi::lit("@define") > WS > ConstIdentifier > WS > Value > Position)[([s](const auto& a) {
            s->define(fusion::at_c<2>(a).begin(), fusion::at_c<0>(a), fusion::at_c<1>(a));
        })];
        Import = (qi::lit("@import") > WS > URL > Position)[([s](const auto& a) {
            s->import(fusion::at_c<1>(a).begin(), fusion::at_c<0>(a));
        })];
        // Both need a closing ';', which may follow whitespace.
        ATDeclaration = (Define | Import) > -WS > qi::lit(';');
        Statement = Style | ATDeclaration;
        // Each statement's start is marked for resumeAfterStatement. The sheet must be read to its
        // end, so leftover input fails the eoi expectation and goes to StatementRecovery.
        Stylesheet = *(WS | (qi::raw[qi::eps][([s](const tRange& at) { s->beginStatement(at.begin()); })] >> Statement))
                     > qi::eoi;
    }

    // The names that messages show; the other rules report "unnamed-rule".
    void nameRules()
    {
        Identifier.name("Identifier");
        String.name("String");
        QuotedString.name("QuotedString");
        TypeSelector.name("TypeSelector");
        StyleSelector.name("StyleSelector");
        ElementSelector.name("ElementSelector");
        AttributeSelector.name("AttributeSelector");
        Attribute.name("Attribute");
        StateSelector.name("StateSelector");
        SimpleSelector.name("SimpleSelector");
        SelectorRelations.name("SelectorRelations");
        Selectors.name("Selectors");
        Color.name("Color");
        NumericProperty.name("NumericProperty");
        BoolProperty.name("BoolProperty");
        URLProperty.name("URLProperty");
        ColorProperty.name("ColorProperty");
        ConstantProperty.name("ConstantProperty");
        StringProperty.name("StringProperty");
        ConstIdentifier.name("ConstIdentifier");
        Value.name("Value");
        Declaration.name("Declaration");
        Properties.name("Properties");
        Import.name("Import");
        ATDeclaration.name("ATDeclaration");
        Style.name("Style");
        Statement.name("Statement");
        Stylesheet.name("Stylesheet");
    }

    qi::rule<It> WS, Eol, LineComment, BlockComment, IdentChar;
    qi::rule<It, std::string()> Identifier, Name, QuotedString, URL, ConstIdentifier;
    qi::rule<It, std::string(char)> String;
    qi::rule<It, tRange()> Position;

    qi::rule<It> TypeSelector, TemplateArgument, StyleSelector, ElementSelector, Attribute, AttributeSelector,
        StateSelector, SimpleSelector, Selector, Selectors;
    qi::symbols<char, std::string> AttributeOperator;
    qi::rule<It, bool()> SelectorRelations, ChildRelation, DescendantRelation;

    qi::rule<It, std::uint32_t()> Unit, Color, RGBA, RGB, HexColor, HexDigits;
    qi::rule<It, std::vector<std::uint32_t>()> Components;
    qi::rule<It, PropertyValue()> Value, NumericProperty, BoolProperty, URLProperty, ColorProperty, ConstantProperty,
        StringProperty;

    qi::rule<It> Declaration, Properties, Style, Define, Import, ATDeclaration, Statement, Stylesheet;
};

} // namespace

// True only when the whole buffer was consumed. Errors recovered along the way have already been
// reported, so true does not mean the sheet was free of errors.
bool parseStyleBuffer(StyleParser2& parser, std::string_view buffer, const std::string& name)
{
    BufferState state(parser, buffer, name);
    const StyleGrammar grammar(state);
    It first = buffer.data();
    const It last = first + buffer.size();
    const bool parsed = qi::parse(first, last, grammar);
    return parsed && first == last;
}

} // namespace VQ::VWL
