/*
 * Writes and reads the backup format laid out in the header: make appends the fixed fields around
 * the preset name and the previous bytes, read walks the same fields in the same order, and
 * maxBytesFor gives the largest size a backup can reach. read never fails once the mark matches;
 * it fills as much of Contents as the bytes allow and sets isWhole only when the size and checksum
 * both match.
 */
#include "state/CRVSaveBackup.h"
#include "state/CRVFileAccess.h"

#include <cstring>

namespace
{
constexpr char mark[] = "\x89HGBACKUP\r\n\x1a";
static_assert (sizeof (mark) - 1 == CRVSaveBackup::markBytes);
// Every byte except the name and the copy: 12 + 4 + 8 + 8 + 8 = 40.
constexpr size_t fixedBytes = CRVSaveBackup::markBytes + 4 + 8 + 8 + 8;

juce::uint64 checksumOf (const void* data, size_t size)
{
    // Each byte is folded in by xor and then a multiply, so the same bytes in another order give
    // another checksum.
    juce::uint64 hash = 14695981039346656037ull;

    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const juce::uint8*> (data)[i]) * 1099511628211ull;

    return hash;
}
} // namespace

juce::MemoryBlock CRVSaveBackup::make (const juce::String& presetFileName, const juce::MemoryBlock& previous, juce::int64 madeAt)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    const auto name = presetFileName.toRawUTF8();
    const auto nameBytes = presetFileName.getNumBytesAsUTF8();

    out.write (mark, markBytes);
    out.writeInt ((int) nameBytes);
    out.write (name, nameBytes);
    out.writeInt64 (madeAt);
    out.writeInt64 ((juce::int64) previous.getSize());
    out.writeInt64 ((juce::int64) checksumOf (previous.getData(), previous.getSize()));
    out.write (previous.getData(), previous.getSize());
    // Flushing before the return sizes the block to what was written.
    out.flush();
    return bytes;
}

std::optional<CRVSaveBackup::Contents> CRVSaveBackup::read (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (size < markBytes || std::memcmp (data, mark, markBytes) != 0)
        return {};

    Contents contents;
    size_t position = markBytes;

    if (size < position + 4)
        return contents;

    // Read as unsigned and widened, so a count with its top bit set becomes a large size that the
    // maxNameBytes check catches rather than a negative one.
    const auto nameBytes = (size_t) (juce::uint32) juce::ByteOrder::littleEndianInt (data + position);
    position += 4;

    // A name that is too long, runs past the end or is not valid UTF-8 gives contents with an
    // empty name that are not whole.
    if (nameBytes > maxNameBytes || size < position + nameBytes
        || ! CRVFileAccess::isValidUTF8 (data + position, nameBytes))
        return contents;

    const auto name = juce::String::fromUTF8 (data + position, (int) nameBytes);
    position += nameBytes;

    // The name is kept only once the three 8-byte fields after it are all present.
    if (size < position + 24)
        return contents;

    contents.presetFileName = name;
    contents.madeAt = (juce::int64) juce::ByteOrder::littleEndianInt64 (data + position);
    const auto copyBytes = juce::ByteOrder::littleEndianInt64 (data + position + 8);
    const auto checksum = juce::ByteOrder::littleEndianInt64 (data + position + 16);
    position += 24;

    // The stored size must equal what is left exactly, so bytes added after the copy also make it
    // not whole. With a 5-byte name the fixed part is 45 bytes, so a 100-byte preset gives a whole
    // backup only at exactly 145 bytes.
    if (copyBytes == size - position && checksumOf (data + position, size - position) == checksum)
    {
        contents.isWhole = true;
        contents.copy.append (data + position, size - position);
    }

    return contents;
}

size_t CRVSaveBackup::maxBytesFor (size_t maxCopyBytes)
{
    // For example, a copy of at most 1000 bytes gives 40 + 1024 + 1000 = 2064.
    return fixedBytes + maxNameBytes + maxCopyBytes;
}
