/*
 * Wraps POSIX calls so that preset and settings files are read, written, locked, listed and
 * renamed through descriptors whose kind is checked before any byte moves. Every read goes through
 * readFrom, which uses pread from offset zero and asks for one byte past the limit to tell a file
 * that is too large. Writes go through writeAll and are then read back: by name in writeFile, and
 * through the same descriptor in writeAndVerify. LockedFile owns a descriptor holding a flock
 * lock; lockFile and createWhole produce it, and createWhole prefers an unnamed O_TMPFILE file
 * unless refuseUnnamedFiles has set the shared flag.
 */
#include "state/CRVFileAccess.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A descriptor closed on every path out. */
struct Descriptor
{
    explicit Descriptor (int d) noexcept : fd (d) {}
    ~Descriptor() { if (fd >= 0) ::close (fd); }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    // Sets fd to -1 so the destructor does not close it a second time, and reports close's own
    // result, so a caller can treat a failed close as a failed write.
    bool close() noexcept
    {
        const auto result = ::close (fd);
        fd = -1;
        return result == 0;
    }

    int fd;
};

const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

bool isRegularFile (int fd)
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
}

// Loops because write may take fewer bytes than asked. A return of zero counts as failure, so a
// descriptor that accepts nothing cannot make the loop spin forever.
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** Reads an open file from its start, at most maxBytes of it; the destination is empty unless the
    whole file was read. Read in pieces up to one byte past the limit: the size the file system
    reports is not trusted (a file may grow while it is read). */
CRVFileAccess::ReadResult readFrom (int fd, juce::MemoryBlock& destination, size_t maxBytes)
{
    destination.reset();
    juce::MemoryOutputStream out (destination, false);
    char buffer[16384];
    size_t total = 0;

    // Trace with maxBytes 10: an 11-byte file yields total 11, which is above the limit, so the
    // result is tooLarge. A 10-byte file yields total 10; the loop asks for one more byte, pread
    // returns 0, and the result is read.
    while (total <= maxBytes)
    {
        // pread reads at an explicit offset and leaves the descriptor's position alone, so a
        // read-back after writeAll starts at byte zero whatever the write left behind.
        const auto got = ::pread (fd, buffer, juce::jmin (sizeof (buffer), maxBytes + 1 - total), (off_t) total);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
        {
            // Flushes before resetting, so the stream's buffered bytes cannot land in the block
            // after it has been emptied.
            out.flush();
            destination.reset();
            return CRVFileAccess::ReadResult::notReadable;
        }

        if (got == 0)
            break;

        out.write (buffer, (size_t) got);
        total += (size_t) got;
    }

    out.flush();

    if (total > maxBytes)
    {
        destination.reset();
        return CRVFileAccess::ReadResult::tooLarge;
    }

    return CRVFileAccess::ReadResult::read;
}

/** Writes data as the whole content of an open file and reads it back through the same descriptor:
    a short write (a full disk, a file size limit) is not always reported. */
bool writeAndVerify (int fd, const juce::MemoryBlock& data)
{
    // The file is truncated before writing, so old content longer than data cannot survive past
    // the new end. Reading back at most data.getSize() bytes then refuses any leftover tail as
    // tooLarge.
    if (::ftruncate (fd, 0) != 0 || ::lseek (fd, 0, SEEK_SET) != 0
        || ! writeAll (fd, static_cast<const char*> (data.getData()), data.getSize()))
        return false;

    juce::MemoryBlock back;
    return readFrom (fd, back, data.getSize()) == CRVFileAccess::ReadResult::read && back == data;
}

// Read by createWhole and set by refuseUnnamedFiles, possibly from different threads, hence
// atomic.
std::atomic<bool> unnamedFilesRefused { false };

bool takeLock (int fd, int waitMilliseconds, int kind = LOCK_EX)
{
    // Tries once without blocking, then polls every millisecond until the deadline. A wait of zero
    // or less means a single try. EINTR is retried; any error other than EWOULDBLOCK fails at
    // once.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMilliseconds);

    for (;;)
    {
        if (::flock (fd, kind | LOCK_NB) == 0)
            return true;

        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;

        if (waitMilliseconds <= 0 || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }
}

constexpr bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
} // namespace

//==============================================================================
namespace
{
/** Reads a regular file, behind a shared lock taken within lockWaitMilliseconds when that is not
    negative. */
CRVFileAccess::ReadResult readRegular (const juce::File& file, juce::MemoryBlock& destination, size_t maxBytes,
                                       int lockWaitMilliseconds)
{
    destination.reset();

    if (file.getFullPathName().isEmpty())
        return CRVFileAccess::ReadResult::notReadable;

    // O_NONBLOCK keeps the open of a pipe with no writer from waiting. The kind is then checked on
    // the descriptor, so whatever the name turned out to be is what gets tested.
    Descriptor d (::open (pathOf (file), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));

    if (d.fd < 0 || ! isRegularFile (d.fd)
        || (lockWaitMilliseconds >= 0 && ! takeLock (d.fd, lockWaitMilliseconds, LOCK_SH)))
        return CRVFileAccess::ReadResult::notReadable;

    return readFrom (d.fd, destination, maxBytes);
}
} // namespace

CRVFileAccess::ReadResult CRVFileAccess::readRegularFile (const juce::File& file, juce::MemoryBlock& destination, size_t maxBytes)
{
    return readRegular (file, destination, maxBytes, -1);
}

CRVFileAccess::ReadResult CRVFileAccess::readRegularFileShared (const juce::File& file, juce::MemoryBlock& destination,
                                                                size_t maxBytes, int waitMilliseconds)
{
    // A negative wait is clamped to zero, so the shared variant still takes the lock, with a
    // single try. Only readRegularFile passes -1, which skips locking.
    return readRegular (file, destination, maxBytes, juce::jmax (0, waitMilliseconds));
}

CRVFileAccess::Kind CRVFileAccess::kindOf (const juce::File& file)
{
    struct stat info {};

    if (file.getFullPathName().isEmpty() || ::lstat (pathOf (file), &info) != 0)
        return Kind::none;

    // lstat sees the link itself; stat then follows it. A dangling link fails stat and is reported
    // as other, not none.
    if (S_ISLNK (info.st_mode) && ::stat (pathOf (file), &info) != 0)
        return Kind::other;

    return S_ISREG (info.st_mode) ? Kind::regularFile : Kind::other;
}

std::vector<CRVFileAccess::Entry> CRVFileAccess::listFolder (const juce::File& folder)
{
    std::vector<Entry> entries;

    if (folder.getFullPathName().isEmpty())
        return entries;

    auto* dir = ::opendir (pathOf (folder));

    if (dir == nullptr)
        return entries;

    // The folder's descriptor lets fstatat resolve each entry relative to this folder, even if the
    // folder's path changes during the listing.
    const int folderFd = ::dirfd (dir);

    while (auto* item = ::readdir (dir))
    {
        const auto* name = item->d_name;
        const auto length = std::strlen (name);

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! isValidUTF8 (name, length))
            continue;

        Entry entry;
        entry.name = juce::String::fromUTF8 (name, (int) length);

        // Some file systems report DT_UNKNOWN. Those entries, and links, are resolved with
        // fstatat, which follows links because its flags are 0; every other type is left as not a
        // regular file.
        if (item->d_type == DT_REG)
        {
            entry.isRegularFile = true;
        }
        else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN)
        {
            // What a link names, found without opening it.
            struct stat info {};
            entry.isRegularFile = ::fstatat (folderFd, name, &info, 0) == 0 && S_ISREG (info.st_mode);
        }

        entries.push_back (std::move (entry));
    }

    ::closedir (dir);
    return entries;
}

bool CRVFileAccess::isValidUTF8 (const char* bytes, size_t size) noexcept
{
    const auto* p = reinterpret_cast<const juce::uint8*> (bytes);
    const auto* const end = p + size;

    while (p < end)
    {
        const auto lead = *p++;

        if (lead == 0)
            return false;

        if (lead < 0x80)
            continue;

        int continuation = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        // The first continuation byte's range is narrowed to refuse overlong forms (0xe0, 0xf0),
        // surrogates (0xed) and code points above U+10FFFF (0xf4). For example, "\xED\xA0\x80"
        // fails because 0xa0 is above 0x9f. The range is reset to 0x80–0xbf after the first
        // continuation byte.
        if (lead >= 0xc2 && lead <= 0xdf)       { continuation = 1; }
        else if (lead >= 0xe0 && lead <= 0xef)  { continuation = 2; if (lead == 0xe0) low = 0xa0; if (lead == 0xed) high = 0x9f; }
        else if (lead >= 0xf0 && lead <= 0xf4)  { continuation = 3; if (lead == 0xf0) low = 0x90; if (lead == 0xf4) high = 0x8f; }
        else                                    { return false; }

        for (; continuation > 0; --continuation)
        {
            if (p == end || *p < low || *p > high)
                return false;

            ++p;
            low = 0x80;
            high = 0xbf;
        }
    }

    return true;
}

//==============================================================================
bool CRVFileAccess::writeFile (const juce::File& file, const juce::MemoryBlock& data, WriteMode mode)
{
    if (file.getFullPathName().isEmpty())
        return false;

    // O_CREAT with O_EXCL never follows a link, not even a dangling one.
    int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC;

    // createNew never reuses a name. replaceOwnFile refuses to open through a link. replaceFollow
    // opens whatever the name leads to, and the fstat check that follows still requires a regular
    // file.
    if (mode == WriteMode::createNew)
        flags |= O_CREAT | O_EXCL;
    else if (mode == WriteMode::replaceOwnFile)
        flags |= O_NOFOLLOW;

    {
        Descriptor d (::open (pathOf (file), flags, 0644));

        if (d.fd < 0)
            return false;

        struct stat info {};

        // For replaceOwnFile, a file with a second hard link is refused, since rewriting it in
        // place would also change the content seen under the other name.
        if (::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode)
            || (mode == WriteMode::replaceOwnFile && info.st_nlink != 1))
            return false;

        // Non-blocking mode was needed only for the open. Once the file is known to be regular,
        // blocking writes avoid short writes that report EAGAIN.
        if (::fcntl (d.fd, F_SETFL, ::fcntl (d.fd, F_GETFL) & ~O_NONBLOCK) != 0)
            return false;

        if (::ftruncate (d.fd, 0) != 0
            || ! writeAll (d.fd, static_cast<const char*> (data.getData()), data.getSize()))
            return false;

        if (! d.close())
            return false;
    }

    // A short write (a full disk, a file size limit) is not always reported, so what counts is
    // what reads back.
    juce::MemoryBlock content;
    // The check reads through the name, not the descriptor, so it also verifies that the name
    // still leads to content equal to data.
    return readRegularFile (file, content, data.getSize()) == ReadResult::read && content == data;
}

//==============================================================================
CRVFileAccess::LockedFile& CRVFileAccess::LockedFile::operator= (LockedFile&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);

        // Closes the descriptor this object already holds before taking the other's; the
        // self-check keeps a self-move from closing its own descriptor.
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

CRVFileAccess::LockedFile::~LockedFile()
{
    if (fd >= 0)
        ::close (fd);
}

bool CRVFileAccess::LockedFile::isOwnRegularFile() const
{
    struct stat info {};
    return fd >= 0 && ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_nlink == 1;
}

bool CRVFileAccess::LockedFile::isNamedBy (const juce::File& file) const
{
    struct stat mine {}, named {};
    // Uses lstat, so a link with this name never counts as the locked file. Identity is compared
    // by device and inode number.
    return fd >= 0 && file.getFullPathName().isNotEmpty()
        && ::fstat (fd, &mine) == 0 && ::lstat (pathOf (file), &named) == 0
        && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

bool CRVFileAccess::LockedFile::read (juce::MemoryBlock& destination, size_t maxBytes) const
{
    destination.reset();
    // lockFile locks whatever it could open, possibly a folder opened read-only, so the kind is
    // checked before reading.
    return fd >= 0 && isRegularFile (fd) && readFrom (fd, destination, maxBytes) == ReadResult::read;
}

bool CRVFileAccess::LockedFile::removeName (const juce::File& file) const
{
    return isNamedBy (file) && ::unlink (pathOf (file)) == 0;
}

CRVFileAccess::LockedFile CRVFileAccess::lockFile (const juce::File& file, bool followLinks, int waitMilliseconds)
{
    if (file.getFullPathName().isEmpty())
        return {};

    // Opened for writing where it may be: on file systems that emulate flock with byte-range locks
    // (NFS), an exclusive lock needs a descriptor open for writing.
    const auto flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    LockedFile locked (::open (pathOf (file), O_RDWR | flags));

    // When a writable open is refused, the file is reopened read-only. A read-only file, or a
    // folder, can then still be locked where flock accepts a read-only descriptor.
    if (! locked.isLocked() && (errno == EACCES || errno == EROFS || errno == EISDIR || errno == ETXTBSY))
        locked = LockedFile (::open (pathOf (file), O_RDONLY | flags));

    if (! locked.isLocked() || ! takeLock (locked.descriptor(), waitMilliseconds))
        return {};

    return locked;
}

CRVFileAccess::LockedFile CRVFileAccess::createWhole (const juce::File& file, const juce::MemoryBlock& data, bool orNamed)
{
    if (file.getFullPathName().isEmpty() || data.isEmpty())
        return {};

    const auto folder = file.getParentDirectory();

    {
        LockedFile unnamed;

        // Setting errno to EOPNOTSUPP sends a refused O_TMPFILE down the same branch as a file
        // system that lacks one.
        if (unnamedFilesRefused.load())
            errno = EOPNOTSUPP;
        else
            unnamed = LockedFile (::open (pathOf (folder), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));

        if (unnamed.isLocked())
        {
            // Nobody else can reach an unnamed file, so a single try for its lock is enough. The
            // lock is held before linkat, so the file is already locked when its name appears.
            if (! takeLock (unnamed.descriptor(), 0) || ! writeAndVerify (unnamed.descriptor(), data))
                return {};

            // linkat never replaces what has the name, not even a dangling link.
            const auto self = "/proc/self/fd/" + std::to_string (unnamed.descriptor());

            // AT_SYMLINK_FOLLOW with the /proc path links the open descriptor's file itself, not
            // the /proc link. If linking fails, the unnamed file is closed at the end of this
            // block and vanishes.
            if (::linkat (AT_FDCWD, self.c_str(), AT_FDCWD, pathOf (file), AT_SYMLINK_FOLLOW) == 0)
                return unnamed;

            if (errno == EEXIST || ! orNamed)
                return {};
        }
        else if (! orNamed || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        {
            return {};
        }
    }

    // O_CREAT with O_EXCL never follows a link. Locked before a byte is written, so that whoever
    // can lock it finds it either empty or as whole as it gets.
    LockedFile named (::open (pathOf (file), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644));

    if (! named.isLocked())
        return {};

    // Another process may open the new name and lock it before this one does, so the lock is
    // waited for up to one second. removeName then deletes the name only if it still leads to this
    // file.
    if (takeLock (named.descriptor(), 1000) && isRegularFile (named.descriptor())
        && ::fcntl (named.descriptor(), F_SETFL, ::fcntl (named.descriptor(), F_GETFL) & ~O_NONBLOCK) == 0
        && writeAndVerify (named.descriptor(), data))
        return named;

    named.removeName (file);
    return {};
}

bool CRVFileAccess::renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    if (from.getFullPathName().isEmpty() || to.getFullPathName().isEmpty())
        return false;

    if (::renameat2 (AT_FDCWD, pathOf (from), AT_FDCWD, pathOf (to), RENAME_NOREPLACE) == 0)
        return true;

    // Some file systems (NFS, FUSE without rename2) cannot rename without replacing; a new hard link
    // never replaces what has the name either.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;

    if (::link (pathOf (from), pathOf (to)) != 0)
        return false;

    ::unlink (pathOf (from));
    return true;
}

void CRVFileAccess::refuseUnnamedFiles (bool refuse) noexcept
{
    unnamedFilesRefused = refuse;
}

bool CRVFileAccess::pathIsTaken (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::lstat (pathOf (file), &info) == 0;
}

bool CRVFileAccess::isOwnRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::lstat (pathOf (file), &info) == 0
        && S_ISREG (info.st_mode) && info.st_nlink == 1;
}

//==============================================================================
juce::String CRVFileAccess::startWithinBytes (const juce::String& text, size_t maxBytes)
{
    auto p = text.getCharPointer();
    const auto start = p;
    size_t bytes = 0;

    while (! p.isEmpty())
    {
        // Trace with "aé" and maxBytes 2: 'a' brings the count to 1; 'é' takes 2 bytes, bringing
        // it to 3, which is above 2, so "a" is returned.
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (bytes > maxBytes)
            return juce::String (start, p);

        ++p;
    }

    return text;
}

int CRVFileAccess::compareNames (const juce::String& a, const juce::String& b) noexcept
{
    auto p = a.getCharPointer(), q = b.getCharPointer();

    for (;;)
    {
        if (p.isEmpty() || q.isEmpty())
        {
            if (! p.isEmpty()) return 1;
            if (! q.isEmpty()) return -1;
            break;
        }

        // Trace with "file2" against "file10": the letters match, then the digit run "2" has one
        // digit and "10" has two, so the result is -1.
        if (isAsciiDigit (*p) && isAsciiDigit (*q))
        {
            // Two numbers: the one with more digits after its leading zeros is larger; with as
            // many, the first digit that differs decides.
            while (*p == '0') ++p;
            while (*q == '0') ++q;

            auto pEnd = p, qEnd = q;
            while (isAsciiDigit (*pEnd)) ++pEnd;
            while (isAsciiDigit (*qEnd)) ++qEnd;

            const auto pDigits = pEnd - p, qDigits = qEnd - q;

            if (pDigits != qDigits)
                return pDigits < qDigits ? -1 : 1;

            for (; p != pEnd; ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;

            // p already stands at pEnd after the loop; q had the same number of digits, so moving
            // it to qEnd keeps the two in step.
            q = qEnd;
            continue;
        }

        const auto c1 = juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        const auto c2 = juce::CharacterFunctions::toLowerCase (q.getAndAdvance());

        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }

    // Equal but for case or leading zeros: still one order, whatever the folder's order.
    return a.compare (b);
}
