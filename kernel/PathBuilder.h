#pragma once

#include <string>
#include <vector>

/** Keeps the labels of the open boxes and builds the full path of a control from them. */
class PathBuilder
{
public:
    PathBuilder() = default;
    virtual ~PathBuilder() = default;

    /** Appends a copy of label to the stack of open boxes. */
    void pushLabel (const std::string& label);

    /** Removes the innermost box label, if any. */
    void popLabel();

    /** Returns "/box/.../label" for a control at the current depth, blanks replaced by '_'. */
    std::string buildPath (const std::string& label) const;

protected:
    std::vector<std::string> labelStack;
};
