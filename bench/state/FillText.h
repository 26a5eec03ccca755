#pragma once

#include <string>

/** The piece repeated as often as it fits whole into size bytes. */
inline std::string repeatToFill (const std::string& piece, size_t size)
{
    std::string s;
    s.reserve (size);

    while (s.size() + piece.size() <= size)
        s += piece;

    return s;
}
