#pragma once
// Where the stylesheet parser gets the stylesheets that an "@import" names by
// a relative name. The resource manager is the product's source.
#include <memory>
#include <string>

namespace VQ::GP {
class Stream;
}

namespace VQ::VWL {

class IStylesheetSource {
public:
    virtual ~IStylesheetSource() = default;
    // A readable stream over the stylesheet of that name, or empty when there
    // is none.
    virtual std::shared_ptr<GP::Stream> getStylesheetStream(const std::string& name) = 0;
};

} // namespace VQ::VWL
