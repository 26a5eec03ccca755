#include "state/CRVPresetManager.h"
#include "processor/PluginProcessor.h"
#include "state/CRVFileAccess.h"
#include "state/CRVSaveBackup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace
{
const juce::String untitledName { "Untitled" };

juce::String nameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

/** Reads a preset file into data and returns its document, or nothing when the file cannot be
    read or holds no preset (no program element). */
std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file, juce::MemoryBlock& data)
{
    if (! CRVPresetManager::readPresetFile (file, data))
        return {};

    auto document = CRVPresetManager::readPresetDocument (data.getData(), data.getSize());

    if (CRVPresetManager::findProgram (document.get()) == nullptr)
        return {};

    return document;
}
} // namespace

//==============================================================================
CRVPresetManager::CRVPresetManager (CRVHissGardenAudioProcessor* p)
    : presetDocument (std::make_unique<juce::XmlElement> ("crv")),
      processor (p)
{
    presetFolderPath = getPresetFolder (processor->getName()).getFullPathName();
    storeLocalPreset();
    setCurrentPresetIndex (-1);
}

CRVPresetManager::~CRVPresetManager() = default;

//==============================================================================
void CRVPresetManager::storeLocalPreset()
{
    // A host reads the program list once: every file keeps the index it was listed at, also one
    // that has gone (a load of it then fails), and files found since come after them, so that each
    // of the host's programs goes on naming the preset it loads. Files found by one scan are put
    // in the order a file browser shows names, so a new list is the same on every machine.
    const juce::File folder (presetFolderPath);

    recoverInterruptedSaves (folder);

    // A set of the listed paths, so that a folder of many files does not cost the square of them.
    std::set<juce::String> listed;

    for (const auto& file : presetFiles)
        listed.insert (file.getFullPathName());

    juce::Array<juce::File> found;

    for (const auto& entry : CRVFileAccess::listFolder (folder))
    {
        if (! entry.isRegularFile || ! entry.name.endsWithIgnoreCase (presetFileExtension))
            continue;

        const auto file = fileInFolder (folder, entry.name);

        if (file != juce::File() && listed.insert (file.getFullPathName()).second)
            found.add (file);
    }

    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
    {
        return CRVFileAccess::compareNames (nameOf (a), nameOf (b)) < 0;
    });

    presetFiles.addArray (found);

    // A current file that has gone leaves no current preset, so that SAVE writes nothing.
    currentPresetIndex = currentPresetFile.existsAsFile() ? presetFiles.indexOf (currentPresetFile) : -1;

    if (processor != nullptr)
        processor->presetBecameCurrent (presetFiles[currentPresetIndex]);
}

void CRVPresetManager::setCurrentPresetIndex (int index)
{
    currentPresetIndex = index;
    currentPresetFile = presetFiles[index];

    if (index == -1)
    {
        presetIsUnmodified = false;
        currentPresetName = untitledName;
    }
    else
    {
        presetIsUnmodified = true;
        currentPresetName = nameOf (presetFiles[index]);
    }

    if (processor != nullptr)
        processor->presetBecameCurrent (currentPresetFile);
}

bool CRVPresetManager::loadPreset (int index)
{
    juce::MemoryBlock data;

    // Read and understood before anything changes.
    const auto document = readPreset (presetFiles[index], data);

    if (document == nullptr)
        return false;

    setCurrentPresetIndex (index);
    loadPresetForXml (findProgram (document.get()));
    return true;
}

bool CRVPresetManager::savePreset()
{
    if (! juce::isPositiveAndBelow (currentPresetIndex, presetFiles.size()))
        return false;

    return writeDocumentTo (presetFiles.getReference (currentPresetIndex));
}

bool CRVPresetManager::saveAsPreset (juce::String name, bool mayReplace)
{
    if (presetNameProblem (name).isNotEmpty())
        return false;

    const juce::File folder (presetFolderPath);
    const auto target = fileInFolder (folder, name + presetFileExtension);

    if (target == juce::File())
        return false;

    if (! folder.createDirectory())
        return false;

    if (! writeDocumentTo (target, mayReplace))
        return false;

    // The new file is the current preset at once, so that a SAVE or an export right after
    // writes this file and no other.
    currentPresetFile = target;
    storeLocalPreset();
    currentPresetName = name;
    presetIsUnmodified = true;
    return true;
}

bool CRVPresetManager::importPreset (juce::File source, bool mayReplace)
{
    juce::MemoryBlock data;

    if (readPreset (source, data) == nullptr)
        return false;

    const juce::File folder (presetFolderPath);

    if (! folder.createDirectory())
        return false;

    const auto destination = fileInFolder (folder, source.getFileName());

    if (destination == juce::File())
        return false;

    if (destination != source && ! writeFileSafely (destination, data, mayReplace))
        return false;

    storeLocalPreset();
    loadPreset (getPresetIndex (nameOf (source)));
    return true;
}

bool CRVPresetManager::exportPreset (juce::File destinationFolder, bool mayReplace)
{
    const auto destination = fileInFolder (destinationFolder, currentPresetName + presetFileExtension);

    if (destination == juce::File())
        return false;

    // The file on disk is exported, not the current values.
    juce::MemoryBlock data;

    if (! readPresetFile (currentPresetFile, data) || data.isEmpty())
        return false;

    // An export cut short over a file there left its backup: put back or removed first.
    recoverInterruptedSaves (destinationFolder);

    return destination == currentPresetFile || writeFileSafely (destination, data, mayReplace);
}

int CRVPresetManager::getPresetIndex (const juce::String& name) const
{
    int found = -1;

    for (int i = 0; i < presetFiles.size(); ++i)
        if (nameOf (presetFiles.getReference (i)) == name)
            found = i;

    return found;
}

bool CRVPresetManager::presetNameExists (const juce::String& name) const
{
    return getPresetIndex (name) != -1;
}

bool CRVPresetManager::presetFileExists (const juce::String& name) const
{
    return CRVFileAccess::pathIsTaken (fileInFolder (juce::File (presetFolderPath), name + presetFileExtension));
}

juce::String CRVPresetManager::getPresetNameFromID (int fileID) const
{
    auto name = untitledName;

    // 0 is what a file that cannot be examined reports, so it names no file.
    if (fileID == 0)
        return name;

    for (const auto& file : presetFiles)
        if (getFileIdentifier (file) == fileID)
            name = nameOf (file);

    return name;
}

//==============================================================================
void CRVPresetManager::getPreset (juce::XmlElement* root) const
{
    const auto file = presetFiles[currentPresetIndex];
    getDocument (*root, currentPresetName, getFileIdentifier (file), getPathHash (file));
}

void CRVPresetManager::getDocument (juce::XmlElement& root, const juce::String& name, int fileID, int pathHash) const
{
    auto* metadata = new juce::XmlElement ("metadata");
    metadata->setAttribute ("name", "HissGarden");
    metadata->setAttribute ("version", "1.0.0");
    metadata->setAttribute ("company", "Corvane");

    auto* program = new juce::XmlElement ("program");

    for (auto* parameter : processor->getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            program->setAttribute (withID->paramID, (double) storedValue (*parameter));

    auto* filedata = new juce::XmlElement ("filedata");
    filedata->setAttribute ("name", name);
    filedata->setAttribute ("id", fileID);
    filedata->setAttribute ("hash", pathHash);

    root.addChildElement (metadata);
    root.addChildElement (program);
    root.addChildElement (filedata);
}

void CRVPresetManager::loadPresetForXml (const juce::XmlElement* element) const
{
    if (element == nullptr)
        return;

    forEachProgramValue (*element, [] (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValue (value);
        parameter.sendValueChangedMessageToListeners (value);
        parameter.endChangeGesture();
    });
}

void CRVPresetManager::forEachProgramValue (const juce::XmlElement& program,
                                            const std::function<void (juce::AudioProcessorParameter&, float)>& visit) const
{
    CRVDocumentReader::forEachAttribute (program, [this, &visit] (const juce::String& name, const juce::String& text)
    {
        auto* parameter = findParameter (*processor, name);

        if (parameter == nullptr)
            return;

        if (const auto value = parseNormalisedValue (text))
            visit (*parameter, *value);
    });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> CRVPresetManager::readPresetDocument (const void* data, size_t sizeInBytes)
{
    return CRVDocumentReader::readWrapped (data, sizeInBytes);
}

bool CRVPresetManager::readPresetFile (const juce::File& file, juce::MemoryBlock& destination)
{
    // A larger file counts as readable but holding no document.
    return CRVFileAccess::readRegularFileShared (file, destination, maxDocumentBytes, lockWaitMilliseconds)
        != CRVFileAccess::ReadResult::notReadable;
}

std::optional<float> CRVPresetManager::parseNormalisedValue (const juce::String& text)
{
    if (text.getCharPointer().lengthUpTo (maxNumberTextLength + 1) > maxNumberTextLength)
        return {};

    const auto value = text.getDoubleValue();

    if (! std::isfinite (value))
        return {};

    return (float) juce::jlimit (0.0, 1.0, value);
}

float CRVPresetManager::valueAfterSetting (const juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    // A float parameter stores the value in its own units, snapped to its interval, and reports it
    // back normalised; other parameters keep what they were given.
    if (auto* ranged = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return ranged->convertTo0to1 (ranged->convertFrom0to1 (normalisedValue));

    return normalisedValue;
}

float CRVPresetManager::storedValue (const juce::AudioProcessorParameter& parameter)
{
    const auto value = parameter.getValue();
    auto* ranged = dynamic_cast<const juce::AudioParameterFloat*> (&parameter);

    if (ranged == nullptr)
        return value;

    // The normalised values that set what the parameter holds lie together, within a few float
    // steps of the value it reports; the nearest setting is kept should none set it exactly.
    const auto held = ranged->get();
    const auto distance = [ranged, held] (float normalised) { return std::abs (ranged->convertFrom0to1 (normalised) - held); };
    auto best = value, bestDistance = distance (value);
    auto below = value, above = value;

    for (int step = 0; step < 32 && bestDistance > 0.0f; ++step)
    {
        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);

        for (const auto candidate : { below, above })
        {
            if (const auto d = distance (candidate); d < bestDistance)
            {
                best = candidate;
                bestDistance = d;
            }
        }
    }

    return best;
}

juce::AudioProcessorParameter* CRVPresetManager::findParameter (juce::AudioProcessor& owner, const juce::String& parameterID)
{
    for (auto* parameter : owner.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withID->paramID == parameterID)
                return parameter;

    return nullptr;
}

const juce::XmlElement* CRVPresetManager::findProgram (const juce::XmlElement* document)
{
    if (document == nullptr || ! document->hasTagName ("crv"))
        return nullptr;

    return document->getChildElement (1);
}

juce::File CRVPresetManager::fileInFolder (const juce::File& folder, const juce::String& fileName)
{
    if (folder == juce::File() || fileName.isEmpty() || fileName == "." || fileName == ".."
        || fileName.containsChar (juce::File::getSeparatorChar()) || fileName.containsChar ('/'))
        return {};

    // The folder's full path always starts at the root, so the name is never read as a path.
    const juce::File file (juce::File::addTrailingSeparator (folder.getFullPathName()) + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

juce::String CRVPresetManager::siblingStem (const juce::String& fileName, const juce::String& suffix)
{
    const auto suffixBytes = (int) suffix.getNumBytesAsUTF8();

    if ((int) fileName.getNumBytesAsUTF8() + maxSiblingNumberDigits + suffixBytes <= CRVFileAccess::maxFileNameBytes)
        return fileName;

    // The name's start, cut at a character, then a mark of the whole name in letters (so that the
    // stem never ends in a digit, which would read as the number).
    constexpr int markBytes = 9;
    const auto keep = (size_t) (CRVFileAccess::maxFileNameBytes - maxSiblingNumberDigits - suffixBytes - markBytes);

    // FNV-1a over the name's bytes.
    juce::uint32 hash = 2166136261u;

    for (auto* b = fileName.toRawUTF8(); *b != 0; ++b)
        hash = (hash ^ (juce::uint8) *b) * 16777619u;

    juce::String mark ("~");

    for (int shift = 28; shift >= 0; shift -= 4)
        mark += (juce::juce_wchar) ('a' + ((hash >> shift) & 0xf));

    return CRVFileAccess::startWithinBytes (fileName, keep) + mark;
}

juce::File CRVPresetManager::freeSiblingFile (const juce::File& target, const juce::String& suffix)
{
    const auto folder = target.getParentDirectory();
    const auto stem = siblingStem (target.getFileName(), suffix);
    auto file = fileInFolder (folder, stem + suffix);

    // A dangling link counts as taken: a file created there would land where it points.
    for (int number = 2; CRVFileAccess::pathIsTaken (file); ++number)
        file = fileInFolder (folder, stem + juce::String (number) + suffix);

    return file;
}

juce::String CRVPresetManager::presetNameProblem (const juce::String& name)
{
    if (name.isEmpty())
        return "A preset needs a name.";

    if (name == "." || name == "..")
        return "A preset cannot be named \".\" or \"..\".";

    if (name.containsAnyOf ("/\\"))
        return "A preset name cannot contain \"/\" or \"\\\".";

    if ((int) name.getNumBytesAsUTF8() > maxPresetNameBytes)
        return "The name is too long for a file name.";

    return {};
}

int CRVPresetManager::getFileIdentifier (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return 0;

    return (int) (juce::uint32) (file.getFileIdentifier() & 0xffffffffu);
}

int CRVPresetManager::getPathHash (const juce::File& file)
{
    return (int) (juce::uint32) ((juce::uint64) file.hashCode64() & 0xffffffffu);
}

juce::File CRVPresetManager::getPresetFolder (const juce::String& productName)
{
    return juce::File (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                       + "/Application Support/Corvane/" + productName + "/presets");
}

//==============================================================================
bool CRVPresetManager::writeDocumentTo (const juce::File& target, bool mayReplace)
{
    presetDocument->deleteAllChildElements();
    getPreset (presetDocument.get());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*presetDocument, block);
    return writeFileSafely (target, block, mayReplace);
}

namespace
{
bool holds (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock content;
    return CRVFileAccess::readRegularFile (file, content, data.getSize()) == CRVFileAccess::ReadResult::read
        && content == data;
}
} // namespace

bool CRVPresetManager::writeFileSafely (const juce::File& target, const juce::MemoryBlock& data, bool mayReplace)
{
    using Mode = CRVFileAccess::WriteMode;

    if (data.isEmpty() || target == juce::File() || target.isDirectory())
        return false;

    if (! target.existsAsFile())
    {
        // A new file appears under its name only once it is whole, so that no list ever shows it
        // half written and a process that dies while writing it leaves nothing behind. Neither way
        // replaces a file that another process gives the name in the meantime.
        if (! CRVFileAccess::pathIsTaken (target))
            return CRVFileAccess::createWhole (target, data, false).isLocked()
                || (! CRVFileAccess::pathIsTaken (target) && writeBesideThenRename (target, data, false));

        // A dangling link has the name: the new file replaces it, and nothing is written where it
        // points.
        return mayReplace && writeBesideThenRename (target, data, true);
    }

    if (! mayReplace)
        return false;

    // Another process's SAVE or recovery of the same file holds its lock for a moment; a SAVE
    // that cannot have it soon fails rather than wait.
    const auto targetLock = CRVFileAccess::lockFile (target, true, lockWaitMilliseconds);

    if (! targetLock.isLocked())
        return false;

    // Only a regular file (or one a link names) of a size a preset can have is replaced: what is
    // there is kept whole beside it until the new content is verified.
    juce::MemoryBlock previous;

    if (CRVFileAccess::readRegularFile (target, previous, maxDocumentBytes) != CRVFileAccess::ReadResult::read)
        return false;

    // Rewritten in place, never deleted and created anew, so that the file keeps its identifier;
    // until the new content is verified, a whole, verified and locked backup of the old one lies
    // beside it, which the recovery can tell from any other file. A link the user made to a
    // preset is followed: the file it names is the preset they save.
    const auto backupBytes = CRVSaveBackup::make (target.getFileName(), previous);
    juce::File backup;
    CRVFileAccess::LockedFile backupLock;

    // Another process may take the free name between the look and the creation.
    for (int attempt = 0; attempt < 8 && ! backupLock.isLocked(); ++attempt)
    {
        backup = freeSiblingFile (target, backupSuffix);

        if (backup == juce::File())
            return false;

        backupLock = CRVFileAccess::createWhole (backup, backupBytes, true);
    }

    if (! backupLock.isLocked())
        return false;

    if (CRVFileAccess::writeFile (target, data, Mode::replaceFollow))
    {
        backupLock.removeName (backup);
        return true;
    }

    if (holds (target, previous) || CRVFileAccess::writeFile (target, previous, Mode::replaceFollow))
        backupLock.removeName (backup);

    return false;
}

bool CRVPresetManager::writeBesideThenRename (const juce::File& target, const juce::MemoryBlock& data, bool replace)
{
    juce::File temporary;
    CRVFileAccess::LockedFile written;

    // Another process may take the free name between the look and the creation.
    for (int attempt = 0; attempt < 8 && ! written.isLocked(); ++attempt)
    {
        temporary = freeSiblingFile (target, ".tmp");

        if (temporary == juce::File())
            return false;

        written = CRVFileAccess::createWhole (temporary, data, true);
    }

    if (! written.isLocked())
        return false;

    if (replace ? std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0
                : CRVFileAccess::renameWithoutReplacing (temporary, target))
        return true;

    written.removeName (temporary);
    return false;
}

bool CRVPresetManager::isBackupNameOf (const juce::String& backupName, const juce::String& presetFileName)
{
    // The stem, then nothing or a number from 2 up (as freeSiblingFile numbers), then the suffix.
    const auto stem = siblingStem (presetFileName, backupSuffix);

    if (! backupName.startsWith (stem) || ! backupName.endsWith (backupSuffix))
        return false;

    const auto number = backupName.substring (stem.length(), backupName.length() - (int) std::strlen (backupSuffix));
    return number.isEmpty() || (number.containsOnly ("0123456789") && number.length() <= maxSiblingNumberDigits
                                && number.getIntValue() >= 2 && juce::String (number.getIntValue()) == number);
}

//==============================================================================
void CRVPresetManager::recoverInterruptedSaves (const juce::File& folder)
{
    struct Backup
    {
        juce::File file;
        CRVFileAccess::LockedFile lock;
        CRVSaveBackup::Contents contents;
    };

    // The system's backups, by the whole name of the preset each belongs to. A backup that a
    // SAVE is still using is locked by it and left alone, and so is every file without the mark
    // of a backup, whatever its name.
    std::map<juce::String, std::vector<Backup>> backupsOf;

    for (const auto& entry : CRVFileAccess::listFolder (folder))
    {
        if (! entry.isRegularFile || ! entry.name.endsWith (backupSuffix))
            continue;

        const auto file = fileInFolder (folder, entry.name);
        auto lock = CRVFileAccess::lockFile (file, false, 0);
        juce::MemoryBlock bytes;

        if (! lock.isLocked() || ! lock.isOwnRegularFile() || ! lock.isNamedBy (file)
            || ! lock.read (bytes, CRVSaveBackup::maxBytesFor (maxDocumentBytes)))
            continue;

        auto contents = CRVSaveBackup::read (bytes);

        if (! contents)
            continue;

        // A backup cut short is never the only copy of anything: SAVE touches a preset only
        // behind a whole, verified backup.
        if (! contents->isWhole)
        {
            lock.removeName (file);
            continue;
        }

        // Only a preset file is ever backed up, and its backups are named after it: a backup that
        // names anything else (which the system never writes) is left alone.
        const auto presetFileName = contents->presetFileName;

        if (! presetFileName.endsWithIgnoreCase (presetFileExtension) || ! isBackupNameOf (entry.name, presetFileName))
            continue;

        backupsOf[presetFileName].push_back ({ file, std::move (lock), std::move (*contents) });
    }

    for (auto& [presetFileName, backups] : backupsOf)
    {
        // A preset that a SAVE or another recovery works on is left to it; a preset that has
        // gone leaves its backups as the only copy there is.
        const auto preset = fileInFolder (folder, presetFileName);
        const auto presetLock = CRVFileAccess::lockFile (preset, true, 0);

        if (! presetLock.isLocked())
            continue;

        // Read through the lock held: a reader's shared lock would wait for it.
        juce::MemoryBlock data;

        if (! presetLock.read (data, maxDocumentBytes)
            || findProgram (readPresetDocument (data.getData(), data.getSize()).get()) == nullptr)
        {
            // Nothing is written that the user did not ask for, except into a preset that is a
            // regular file of its own in this folder: never through a link, nor into a file that
            // has another name elsewhere.
            if (! CRVFileAccess::isOwnRegularFile (preset))
                continue;

            // The newest backup that holds a preset is the content the last SAVE started from.
            const Backup* newest = nullptr;

            for (const auto& backup : backups)
                if ((newest == nullptr || backup.contents.madeAt > newest->contents.madeAt)
                    && findProgram (readPresetDocument (backup.contents.copy.getData(), backup.contents.copy.getSize()).get()) != nullptr)
                    newest = &backup;

            // Written in place, as SAVE writes, so that the preset keeps its file identifier.
            if (newest == nullptr || ! CRVFileAccess::writeFile (preset, newest->contents.copy, CRVFileAccess::WriteMode::replaceOwnFile))
                continue;
        }

        for (const auto& backup : backups)
            backup.lock.removeName (backup.file);
    }
}
