#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

/** Points HOME at a new temporary folder for the lifetime of the object and removes the folder
    afterwards: the processor reads the settings file and scans the preset folder below HOME, and
    a benchmark must not touch the real one. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hissgarden-bench-XXXXXX").string();

        if (::mkdtemp (pattern.data()) != nullptr)
        {
            folder = pattern;
            ::setenv ("HOME", folder.c_str(), 1);
            ::unsetenv ("XDG_CONFIG_HOME");
        }
    }

    ~TemporaryHome()
    {
        std::error_code ignored;

        if (! folder.empty())
            std::filesystem::remove_all (folder, ignored);
    }

    /** False when no folder could be made (HOME is then left as it was). */
    bool isValid() const { return ! folder.empty(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    std::string folder;
};
