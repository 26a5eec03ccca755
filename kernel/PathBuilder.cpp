/*
 * Builds slash-separated control paths from a stack of open box labels.
 */
#include "kernel/PathBuilder.h"

#include <algorithm>

void PathBuilder::pushLabel (const std::string& label)
{
    labelStack.push_back (label);
}

void PathBuilder::popLabel()
{
    // An unmatched close is ignored.
    if (! labelStack.empty())
        labelStack.pop_back();
}

std::string PathBuilder::buildPath (const std::string& label) const
{
    std::string path = "/";

    for (const auto& box : labelStack)
        path += box + "/";

    path += label;
    // Blanks in box labels and in the control label alike become '_'.
    std::replace (path.begin(), path.end(), ' ', '_');
    return path;
}
