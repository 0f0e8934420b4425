/*
 * Gives App a default constructor and destructor, defined out of line.
 */
#include "VQ/VWL/App/App.h"

namespace VQ::VWL {

App::App() = default;

App::~App() = default;

} // namespace VQ::VWL
