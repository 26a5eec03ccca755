#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The file-system calls through which the system reads and writes preset and settings files and
    lists the preset folder, made on the file descriptors themselves, so that what a name turns
    out to be (a device, a pipe, a folder, a link) is seen before anything is read or written.

    The framework's reads trust the size the file system reports and then read to the end of the
    stream (which a device never reaches and a pipe waits for), and its Linux folder listing
    copies a name's raw bytes into a buffer sized by decoding them, which a name that is not UTF-8
    overflows. Nothing here blocks, nor reads more than asked for plus one byte.
*/
class CRVFileAccess
{
public:
    /** The longest file name, in bytes, that the file systems the system runs on allow. */
    static constexpr int maxFileNameBytes = 255;

    enum class ReadResult
    {
        read,         // the whole file is in the destination
        tooLarge,     // a regular file larger than the limit; the destination is empty
        notReadable   // missing, not a regular file (nor a link to one), or a read failed
    };

    /** Reads a regular file, or a link to one, of at most maxBytes. Opens without waiting (a pipe
        whose writer never comes is no regular file anyway) and reads at most maxBytes + 1 bytes,
        whatever size the file reports. */
    static ReadResult readRegularFile (const juce::File& file, juce::MemoryBlock& destination, size_t maxBytes);

    /** One name in a folder. */
    struct Entry
    {
        juce::String name;
        bool isRegularFile = false;   // a regular file, or a link to one
    };

    /** The names a folder holds, in the order the file system gives them, leaving out "." and
        "..", and every name that is not valid UTF-8 (no text can stand for those bytes, so
        nothing that names a file by text could reach it again). Empty when the folder cannot be
        read. */
    static std::vector<Entry> listFolder (const juce::File& folder);

    /** Whether the bytes are well-formed UTF-8 with no zero byte: no overlong forms, no
        surrogates, nothing above U+10FFFF. */
    static bool isValidUTF8 (const char* bytes, size_t size) noexcept;

    enum class WriteMode
    {
        createNew,       // a new file; fails when anything, a dangling link included, has the name
        replaceFollow,   // an existing regular file, or the one a link names, rewritten in place
        replaceOwnFile   // an existing regular file that is no link and has no other name
    };

    /** Writes data as the file's whole content, then reads it back: false unless the file is a
        regular file, as the mode requires, that now holds exactly data. A new file is left behind
        when its write fails; the caller removes it. */
    static bool writeFile (const juce::File& file, const juce::MemoryBlock& data, WriteMode mode);

    /** Whether anything has this path, a link included whatever it names. */
    static bool pathIsTaken (const juce::File& file);

    /** Whether this path is a regular file that is no link and has no other name. */
    static bool isOwnRegularFile (const juce::File& file);

    /** The longest start of the text that takes at most maxBytes in UTF-8, cut between
        characters; looks at no more of the text than that. */
    static juce::String startWithinBytes (const juce::String& text, size_t maxBytes);

    /** Compares two names the way a file browser orders them: letters without regard to case,
        runs of digits by their value, and names that this leaves equal by their characters. */
    static int compareNames (const juce::String& a, const juce::String& b) noexcept;
};
