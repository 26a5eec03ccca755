#include "PlainVST3Host.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <cstdlib>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

// A host that rescans or updates the plug-in unloads its module and loads it again in the same
// process. After ModuleExit and dlclose the module must be gone, so that the next load runs the
// new code and the old one's static objects are destroyed then, not at the host's exit.
namespace
{
int countEntries (const char* folder)
{
    int count = 0;

    if (auto* dir = ::opendir (folder))
    {
        while (auto* entry = ::readdir (dir))
            count += entry->d_name[0] != '.' ? 1 : 0;

        ::closedir (dir);
    }

    return count;
}

int countMappings()
{
    std::ifstream maps ("/proc/self/maps");
    int count = 0;

    for (std::string line; std::getline (maps, line);)
        ++count;

    return count;
}

struct ProcessFootprint
{
    int threads = countEntries ("/proc/self/task");
    int descriptors = countEntries ("/proc/self/fd");
    int mappings = countMappings();
    size_t heapBytes = ::mallinfo2().uordblks;
};

/** Loads the module, uses one instance the way a host does (processing, state, editor view) and
    unloads it again. */
void loadUseUnload()
{
    PlainVST3Host host;
    ASSERT_TRUE (host.load()) << host.error();
    ASSERT_TRUE (host.createInstance()) << host.error();
    ASSERT_TRUE (host.process (8)) << host.error();
    ASSERT_TRUE (host.roundTripState()) << host.error();

    if (auto* view = host.createView())
        view->release();

    host.destroyInstance();
    ASSERT_TRUE (host.unload()) << host.error();
}
} // namespace

TEST (ModuleUnload, ModuleExitAndDlcloseUnloadTheModule)
{
    if (PlainVST3Host::isModuleLoaded())
        GTEST_SKIP() << "another test of this process holds the module";

    PlainVST3Host host;
    ASSERT_TRUE (host.load()) << host.error();
    ASSERT_TRUE (PlainVST3Host::isModuleLoaded());
    ASSERT_TRUE (host.unload()) << host.error();
    EXPECT_FALSE (PlainVST3Host::isModuleLoaded()) << "the module stayed mapped after ModuleExit and dlclose";
}

TEST (ModuleUnload, TwentyLoadUseUnloadCyclesLeaveNothingBehind)
{
    if (PlainVST3Host::isModuleLoaded())
        GTEST_SKIP() << "another test of this process holds the module";

    // The first cycle may leave what the host's side keeps for good (system libraries that the
    // module loaded, the C library's caches); every later cycle must leave nothing.
    loadUseUnload();
    ASSERT_FALSE (PlainVST3Host::isModuleLoaded());
    const ProcessFootprint before;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        SCOPED_TRACE (cycle);
        loadUseUnload();
        ASSERT_FALSE (PlainVST3Host::isModuleLoaded());
    }

    const ProcessFootprint after;
    EXPECT_EQ (after.threads, before.threads);
    EXPECT_EQ (after.descriptors, before.descriptors);
    EXPECT_EQ (after.mappings, before.mappings);

    // The C library's per-thread cache keeps freed blocks counted as in use, up to a bound, and
    // so grows the count by itself; CTest runs these tests with that cache off.
    const auto* tunables = std::getenv ("GLIBC_TUNABLES");

    if (tunables == nullptr || std::strstr (tunables, "glibc.malloc.tcache_count=0") == nullptr)
    {
        std::cout << "heap not compared: run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0\n";
        return;
    }

    // One cycle allocates megabytes (the editor's fonts alone); twenty leave no block behind.
    EXPECT_LE (after.heapBytes, before.heapBytes + 1024)
        << "the heap grew by " << (after.heapBytes - before.heapBytes) << " bytes";
}
