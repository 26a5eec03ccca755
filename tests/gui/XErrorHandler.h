#pragma once

#include <atomic>

// JUCE installs X error handlers only for a JUCEApplication, so in these console programs Xlib's
// default handler ends the program on the first X error, as it would end a host. Tests that open
// the editor the way a host does keep it that way; tests that drive our own windows and the
// framework's pop-ups install this handler around those steps only.
namespace xerrors
{
/** X errors reported while a ScopedHandler was installed (BadAtom on property requests aside). */
extern std::atomic<int> count;
/** BadAtom errors on property requests reported while a ScopedHandler was installed. */
extern std::atomic<int> missingAtoms;

/** Counts and reports X errors instead of ending the program, while it lives; not nestable. */
class ScopedHandler
{
public:
    ScopedHandler();
    ~ScopedHandler();

    ScopedHandler (const ScopedHandler&) = delete;
    ScopedHandler& operator= (const ScopedHandler&) = delete;
};
} // namespace xerrors
