#pragma once
// Selectors of a stylesheet rule, as the parser reads them.
#include <string>
#include <vector>

namespace VQ::VWL {

struct SimpleSelector {
    struct tAttrSelector {
        std::string name;
        // "=", "^=", "$=", "*=" or "!=".
        std::string op;
        std::string value;
        bool operator==(const tAttrSelector&) const = default;
    };

    struct tStateSelector {
        std::string name;
        bool negated = false;
        bool operator==(const tStateSelector&) const = default;
    };

    // Empty for "*"; a template argument is part of it, as in "tree<Bar>".
    std::string type;
    std::string style;
    std::string id;
    std::vector<tAttrSelector> attributes;
    std::vector<tStateSelector> states;

    bool operator==(const SimpleSelector&) const = default;
};

struct StyleSelector {
    enum eRelation { RelationDescendant = 0, RelationChild = 1 };

    // Left to right; relations[i] joins simpleSelectors[i] and simpleSelectors[i + 1].
    std::vector<SimpleSelector> simpleSelectors;
    std::vector<eRelation> relations;

    bool operator==(const StyleSelector&) const = default;
};

} // namespace VQ::VWL
