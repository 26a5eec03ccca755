#pragma once

#include <juce_core/juce_core.h>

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

/** A document text wrapped as the framework's copyXmlToBinary wraps it: magic number, length,
    the text and a zero byte. */
inline juce::MemoryBlock wrapDocument (const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return blob;
}
