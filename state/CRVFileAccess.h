#pragma once

#include <juce_core/juce_core.h>

#include <utility>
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

    /** readRegularFile, behind a shared advisory lock (flock) on the file: a writer that holds the
        file's exclusive lock (a SAVE rewriting it in place) is waited for, at most
        waitMilliseconds, so that what is read is the whole old or the whole new content. Not
        readable when the lock cannot be had in time. */
    static ReadResult readRegularFileShared (const juce::File& file, juce::MemoryBlock& destination,
                                             size_t maxBytes, int waitMilliseconds);

    /** What a path names, a link followed. Found without opening it. */
    enum class Kind
    {
        none,          // nothing has the name
        regularFile,   // a regular file, or a link to one
        other          // a folder, a pipe, a device, a socket, or a link to one of them or to nothing
    };

    static Kind kindOf (const juce::File& file);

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

    /** An open file that holds an exclusive advisory lock (flock) on it until it is destroyed.
        Every process, and every instance within one, that works on a preset or its backup locks
        it first through its own open of the file, so the locks exclude each other everywhere. */
    class LockedFile
    {
    public:
        LockedFile() = default;
        explicit LockedFile (int descriptor) noexcept : fd (descriptor) {}
        LockedFile (LockedFile&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        LockedFile& operator= (LockedFile&& other) noexcept;
        ~LockedFile();

        LockedFile (const LockedFile&) = delete;
        LockedFile& operator= (const LockedFile&) = delete;

        bool isLocked() const noexcept { return fd >= 0; }
        int descriptor() const noexcept { return fd; }

        /** Whether the locked file is a regular file that has exactly one name. */
        bool isOwnRegularFile() const;

        /** Whether this path, not following a link, is the locked file. */
        bool isNamedBy (const juce::File& file) const;

        /** Reads the whole file from its start, at most maxBytes; false when it is larger or a
            read fails. */
        bool read (juce::MemoryBlock& destination, size_t maxBytes) const;

        /** Removes this name of the locked file, if the name still is the locked file (whoever
            removes such a file holds its lock, so the name cannot change in between). */
        bool removeName (const juce::File& file) const;

    private:
        int fd = -1;
    };

    /** Opens the file (following a link only when asked) and locks it; waits for the lock at most
        waitMilliseconds. Not locked when the file cannot be opened, or another holds the lock. */
    static LockedFile lockFile (const juce::File& file, bool followLinks, int waitMilliseconds);

    /** A new regular file of this name holding exactly data, locked, that appears under its name
        only once it is whole and verified (an unnamed file in the folder that is then linked in,
        where the file system has them), so that nothing can see it half written and a process
        that dies while writing it leaves nothing behind. Where the file system has no unnamed
        files, it is written under its own name while locked (orNamed), or not at all. Not locked
        when the name is taken (a dangling link included) or the write failed; nothing is left. */
    static LockedFile createWhole (const juce::File& file, const juce::MemoryBlock& data, bool orNamed);

    /** Gives a file another name in the same folder, only while nothing has that name (a dangling
        link included): never replaces what is there, whenever it came. Renames without replacing
        where the file system can, else links the new name and removes the old one; false, with
        the file left under its old name, when the name is taken or the file system can do
        neither. */
    static bool renameWithoutReplacing (const juce::File& from, const juce::File& to);

    /** Makes every later createWhole act as on a file system without unnamed files (O_TMPFILE), as
        FUSE, NFS or vfat are, so that the way new files are written there can be tried anywhere.
        Off unless a test turns it on. */
    static void refuseUnnamedFiles (bool refuse) noexcept;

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
