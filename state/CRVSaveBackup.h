#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The copy of a preset that SAVE keeps beside it while it rewrites the preset in place. Besides
    the preset's previous bytes it holds a mark that only the system writes, the whole file name of
    the preset it belongs to (a backup's own name may be shortened and so shared by two long
    names), when it was made, and the size and a checksum of the copy, so that a backup cut short
    is known as such. The recovery of an interrupted SAVE touches no file that lacks the mark.

    Layout (numbers little-endian): the 12-byte mark, the name's size (4 bytes) and its UTF-8
    bytes, the time it was made in milliseconds (8 bytes), the copy's size (8 bytes), its FNV-1a
    64-bit checksum (8 bytes), then the copy.
*/
class CRVSaveBackup
{
public:
    /** What a backup file holds. */
    struct Contents
    {
        juce::String presetFileName;   // empty when the file was cut short before the name's end
        juce::int64 madeAt = 0;
        bool isWhole = false;          // the whole copy is there, as it was written
        juce::MemoryBlock copy;        // the preset's previous bytes, when whole
    };

    /** The bytes of a backup, made at madeAt (milliseconds since 1970), of a preset file named
        presetFileName that held previous. */
    static juce::MemoryBlock make (const juce::String& presetFileName, const juce::MemoryBlock& previous,
                                   juce::int64 madeAt = juce::Time::currentTimeMillis());

    /** What the bytes of a file named like a backup hold; nothing when they do not start with the
        mark, which makes them no backup of the system's. */
    static std::optional<Contents> read (const juce::MemoryBlock& bytes);

    /** The most bytes a backup of a preset file of at most maxCopyBytes can take. */
    static size_t maxBytesFor (size_t maxCopyBytes);

    /** The size of the mark every backup starts with. */
    static constexpr size_t markBytes = 12;

    /** The longest file name a backup names. */
    static constexpr size_t maxNameBytes = 1024;
};
