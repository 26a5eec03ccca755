#pragma once

#include "state/CRVDocumentReader.h"
#include "state/CRVFileAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <string>

class CRVHissGardenAudioProcessor;

/**
    The user's presets: one ".crvhgpreset" file per preset in the preset folder, the list of those
    files, the current preset, and the document element used to write them.

    Preset files and host state blobs are outside input: they are unwrapped through
    readPresetDocument(), which refuses what the framework's parser cannot take safely.
*/
class CRVPresetManager
{
public:
    /** Sets the folder path, scans the folder and makes no preset current. */
    explicit CRVPresetManager (CRVHissGardenAudioProcessor* processor);
    ~CRVPresetManager();

    /** Lists the folder's preset files (regular files, or links to them, with a UTF-8 name) that
        are not listed yet after those that are, which keep their indices, in name order among
        themselves (CRVFileAccess::compareNames); then finds the current preset file in the list
        again. Puts back what an interrupted SAVE left first. */
    void storeLocalPreset();

    /** Makes the listed preset at index current, or none for -1. */
    void setCurrentPresetIndex (int index);

    /** Reads the listed file at index, makes it current and applies it to the parameters; false,
        with nothing changed, when the file is missing, unreadable or holds no preset. */
    bool loadPreset (int index);

    /** Rewrites the current preset's file with the current parameter values; false when nothing
        was written (no current preset, or the write failed and the old file was kept). */
    bool savePreset();

    /** Writes the current values to the preset file of that name and makes that file the current,
        unedited preset; false when the name is not usable or the write failed (an existing file
        is then kept as it was, and nothing else changes). Without mayReplace, only a new file is
        written: false, with what has the name kept, whenever anything has it by the time of the
        write, however late it came. */
    bool saveAsPreset (juce::String name, bool mayReplace = true);

    /** Copies a preset file into the preset folder and loads it; false, with the folder as it
        was, when the source holds no preset or the copy could not be written. Without
        mayReplace, only a new file is written, as by saveAsPreset. */
    bool importPreset (juce::File source, bool mayReplace = true);

    /** Copies the current preset's file into a folder; false, with any file there kept as it
        was, when there is no readable current file or the copy could not be written. Without
        mayReplace, only a new file is written, as by saveAsPreset. */
    bool exportPreset (juce::File destinationFolder, bool mayReplace = true);

    /** The last list index whose preset has exactly this name, or -1. */
    int getPresetIndex (const juce::String& name) const;

    /** Whether a listed preset has exactly this name. */
    bool presetNameExists (const juce::String& name) const;

    /** Whether anything in the preset folder has the file name of a preset of this name now,
        listed or not (another instance may have made it since this one listed the folder): what
        Save As and import would write over. */
    bool presetFileExists (const juce::String& name) const;

    /** The name of the listed preset with this file identifier, or "Untitled". */
    juce::String getPresetNameFromID (int fileID) const;

    /** Appends "metadata", "program" and "filedata" describing the current state to root. */
    void getPreset (juce::XmlElement* root) const;

    /** Appends "metadata", "program" with the current parameter values and "filedata" naming
        this preset to root. Reads nothing but the parameters: safe on any thread. */
    void getDocument (juce::XmlElement& root, const juce::String& name, int fileID, int pathHash) const;

    /** Applies the attributes of a program element to the processor's parameters. */
    void loadPresetForXml (const juce::XmlElement* element) const;

    /** Calls visit (parameter, normalised value) for each attribute of a program element that
        names one of the processor's parameters with a value that reads as a number, walking the
        attributes once. */
    void forEachProgramValue (const juce::XmlElement& program,
                              const std::function<void (juce::AudioProcessorParameter&, float)>& visit) const;

    //==============================================================================
    /** Unwraps a binary XML blob as the framework's getXmlFromBinary() does, after the checks of
        CRVDocumentReader. */
    static std::unique_ptr<juce::XmlElement> readPresetDocument (const void* data, size_t sizeInBytes);

    /** The file's identifier (its file-system serial number), low 32 bits; 0 when unknown. */
    static int getFileIdentifier (const juce::File& file);

    /** The file's path hash (File::hashCode64), low 32 bits; 0 for the empty file. */
    static int getPathHash (const juce::File& file);

    /** The preset folder for a product name, below the user's application data folder. */
    static juce::File getPresetFolder (const juce::String& productName);

    /** The file name extension of a preset file. */
    static constexpr const char* presetFileExtension = ".crvhgpreset";

    /** The longest preset name in bytes: a file name with the extension fits the file system. */
    static constexpr int maxPresetNameBytes = CRVFileAccess::maxFileNameBytes
                                              - (int) std::char_traits<char>::length (presetFileExtension);

    /** The largest preset file or state read. */
    static constexpr size_t maxDocumentBytes = CRVDocumentReader::maxDocumentBytes;

    //==============================================================================
    /** Full path of the preset folder. */
    juce::String presetFolderPath;
    /** The preset list: index i is host program i and preset box item i + 1. */
    juce::Array<juce::File> presetFiles;
    /** The current preset's file; the empty file when there is none. */
    juce::File currentPresetFile;
    /** The current preset's name; "Untitled" when there is none. */
    juce::String currentPresetName { "Untitled" };
    /** List index of the current preset; -1 when there is none. */
    int currentPresetIndex = -1;
    /** True right after a listed preset became current; cleared by every edit. */
    bool presetIsUnmodified = false;
    /** Root element "crv", reused for every save. */
    std::unique_ptr<juce::XmlElement> presetDocument;

    /** The normalised value an attribute text gives a parameter: clamped to 0..1, or nothing
        when the text does not read as a finite number or is longer than maxNumberTextLength. */
    static std::optional<float> parseNormalisedValue (const juce::String& text);

    /** The longest text read as a parameter value. What the system writes is at most about 20
        characters; the framework reads a number through every one of its digits, so a document
        full of long numbers would cost several times what parsing it costs. */
    static constexpr size_t maxNumberTextLength = 64;

    /** What parameter.getValue() reports after setValue (normalisedValue). */
    static float valueAfterSetting (const juce::AudioProcessorParameter& parameter, float normalisedValue);

    /** The normalised value a document holds for a parameter: one that setValue turns back into
        exactly what the parameter holds now. A float parameter keeps its value in its own units,
        and its value read back normalised can set a neighbouring value (the two conversions round
        differently), so writing getValue() would let every save after a restore drift. */
    static float storedValue (const juce::AudioProcessorParameter& parameter);

    /** The processor's parameter with exactly this ID, or nullptr. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& owner, const juce::String& parameterID);

    /** Reads a preset file of at most maxDocumentBytes; false when it is missing, unreadable or
        no regular file (nor a link to one). A larger file reads as empty data, which holds no
        document. Waits, at most lockWaitMilliseconds, for a SAVE of the file in any process, so
        that it reads the whole old or new content, and otherwise never blocks; never reads more
        than the cap and one byte. */
    static bool readPresetFile (const juce::File& file, juce::MemoryBlock& destination);

    /** The file of this name directly in the folder, whatever the name looks like (the framework's
        File::getChildFile and getSiblingFile take a name that starts with '~' for a path in a
        home folder, and one with '/' or "../" for a path elsewhere); the empty file when the name
        is no single file name (empty, "." or "..", or holding a path separator). Every file the
        preset manager writes is found through it. */
    static juce::File fileInFolder (const juce::File& folder, const juce::String& fileName);

    /** The file in the target's folder named after the target's sibling stem followed by suffix,
        or, while that name is taken (a dangling link included), by a number from 2 up and then
        suffix: for names well below the length limit the names File::getNonexistentSibling gives
        ("a.crvhgpreset.backup", "a.crvhgpreset2.backup", ...), found through fileInFolder. */
    static juce::File freeSiblingFile (const juce::File& target, const juce::String& suffix);

    /** What the names of a file's siblings with this suffix start with: the file name, or, when
        the name with the suffix and a number of maxSiblingNumberDigits would be longer than a file
        name may be, its start followed by '~' and eight letters drawn from the whole name. */
    static juce::String siblingStem (const juce::String& fileName, const juce::String& suffix);

    /** The room a sibling's name keeps for the number freeSiblingFile may add. */
    static constexpr int maxSiblingNumberDigits = 4;

    /** The suffix of the copy that SAVE keeps beside a preset until its new content is verified. */
    static constexpr const char* backupSuffix = ".backup";

    /** Why Save As may not use this name, in words for the user: it is empty, "." or "..", holds
        a path separator, or is too long for a file name with the extension. Empty when usable. */
    static juce::String presetNameProblem (const juce::String& name);

    /** The program element of a preset document ("crv" with a second child element), or null. */
    static const juce::XmlElement* findProgram (const juce::XmlElement* document);

    /** Writes data to target so that nothing is lost on any failure, and checks what was written.
        A new file appears under its name only once it is whole (where the file system cannot do
        that, it is written beside the target and then given its name). An existing file keeps its
        identity: it is locked, a whole, verified and locked backup (CRVSaveBackup) is made beside
        it, then it is rewritten in place (through a link, when the target is one) and verified; on
        failure its previous content is put back, and if even that fails the backup stays beside
        it. Only a regular file of at most maxDocumentBytes is replaced. Without mayReplace,
        nothing that has the name is replaced, whenever it came: a new file appears only where
        nothing had the name. False when the new content is not in place. */
    static bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data, bool mayReplace = true);

    /** Puts back what an interrupted SAVE (or export) left in a folder. Only the system's own
        backups (CRVSaveBackup) are touched, and only those that no SAVE holds, of a preset that
        no SAVE or other recovery holds: a preset that holds no preset while a backup of it does
        gets the newest such backup's content (only a regular file of its own in the folder); then
        that preset's backups are removed, as are the backups of a preset that reads and backups
        cut short. A backup must name a preset file, and be named as a backup of it. Called by storeLocalPreset before it lists the folder, and by exportPreset. */
    static void recoverInterruptedSaves (const juce::File& folder);

    /** Whether a file of this name is one of the backups freeSiblingFile names for the preset. */
    static bool isBackupNameOf (const juce::String& backupName, const juce::String& presetFileName);

    /** How long SAVE waits for another process's SAVE or recovery of the same file. */
    static constexpr int lockWaitMilliseconds = 2000;

private:
    bool writeDocumentTo (const juce::File& target, bool mayReplace = true);

    /** Writes a new file beside the target, then gives it the target's name: only while nothing
        has that name, unless replace is set. */
    static bool writeBesideThenRename (const juce::File& target, const juce::MemoryBlock& data, bool replace);

    CRVHissGardenAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CRVPresetManager)
};
