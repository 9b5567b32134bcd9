// A host that loads the shared library at run time and unloads it again, as plugin
// hosts do: the library loads after other plugins took the static TLS room, goes at
// dlclose while threads that used it live on (which then end without running any of
// its code), and gives back its memory and its thread key at each unload.

#include "AddressSanitizer.h"
#include "ChildProcess.h"
#include "ResidentMemory.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr char kSharedLibrary[] = KOVRA_SHARED_LIBRARY;
// AddressSanitizer holds what is freed in its quarantine, and keeps its own records
// of each library loaded.
#if defined(KOVRA_ASAN)
constexpr bool kMeasuresResidentMemory = false;
#else
constexpr bool kMeasuresResidentMemory = true;
#endif
// Plugins of 512 bytes of initial-exec thread-local data each: after all three,
// the static TLS block has no room left for a library that asks for some.
const char* const kStaticTlsPlugins[] = {KOVRA_STATIC_TLS_PLUGINS};

// The library loaded with dlopen, and the exported functions the tests call.
class CLoadedKovra {
public:
    CLoadedKovra()
        : m_pHandle(dlopen(kSharedLibrary, RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~CLoadedKovra() { Close(); }
    CLoadedKovra(const CLoadedKovra&) = delete;
    CLoadedKovra& operator=(const CLoadedKovra&) = delete;

    bool IsOpen() const { return m_pHandle != nullptr; }
    void Close()
    {
        if (m_pHandle)
            dlclose(m_pHandle);
        m_pHandle = nullptr;
    }
    template <typename F>
    F* Find(const char* pszName) const
    {
        return reinterpret_cast<F*>(dlsym(m_pHandle, pszName));
    }

private:
    void* m_pHandle;
};

#define KOVRA_FUNCTION(kovra, name) (kovra).Find<decltype(name)>(#name)

// Whether the library is still mapped into the process.
bool IsLibraryLoaded()
{
    void* pHandle = dlopen(kSharedLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (pHandle)
        dlclose(pHandle);
    return pHandle != nullptr;
}

// Starts the library and evaluates on the calling thread: by text, and a parsed
// expression by handle, twice; whether every result was right.
bool UseLibrary(const CLoadedKovra& kovra)
{
    auto* pfnEvaluate = KOVRA_FUNCTION(kovra, qxEvalExpStrToNum);
    auto* pfnParse = KOVRA_FUNCTION(kovra, qxParseExp);
    auto* pfnEvaluateParsed = KOVRA_FUNCTION(kovra, qxEvalExpHndlToNum);
    QXHandle ullParsed = pfnParse("2*(3+4)");
    return pfnEvaluate("1+1") == 2.0 && pfnEvaluateParsed(ullParsed) == 14.0 && pfnEvaluateParsed(ullParsed) == 14.0;
}

TEST(LibraryLoading, LoadsAfterOtherPluginsTookTheStaticTlsRoom)
{
    for (const char* pszPlugin : kStaticTlsPlugins)
        ASSERT_NE(dlopen(pszPlugin, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    CLoadedKovra kovra;
    ASSERT_TRUE(kovra.IsOpen()) << dlerror();
    ASSERT_TRUE(KOVRA_FUNCTION(kovra, qxInitialize)(nullptr));
    EXPECT_TRUE(UseLibrary(kovra));
    bool bUsedOnAnotherThread = false;
    std::thread([&] { bUsedOnAnotherThread = UseLibrary(kovra); }).join();
    EXPECT_TRUE(bUsedOnAnotherThread);
}

// One thread reads a setting, another evaluates; both live on past dlclose and end
// afterwards. A thread-exit hook left behind would run in unmapped code then.
TEST(LibraryLoading, ThreadsThatUsedTheLibraryEndSafelyAfterItIsUnloaded)
{
    SChildEnd tEnd = RunInChild([] {
        CLoadedKovra kovra;
        if (!kovra.IsOpen() || !KOVRA_FUNCTION(kovra, qxInitialize)(nullptr))
            return 2;
        std::mutex tMutex;
        std::condition_variable tChanged;
        int nUsed = 0;
        bool bUnloaded = false;
        auto fnLiveOn = [&](auto fnUse) {
            fnUse();
            std::unique_lock<std::mutex> tLock(tMutex);
            ++nUsed;
            tChanged.notify_all();
            tChanged.wait(tLock, [&] { return bUnloaded; });
        };
        std::thread reader(fnLiveOn, [&] { KOVRA_FUNCTION(kovra, qxGetOutputBase)(); });
        std::thread evaluator(fnLiveOn, [&] { UseLibrary(kovra); });
        {
            std::unique_lock<std::mutex> tLock(tMutex);
            tChanged.wait(tLock, [&] { return nUsed == 2; });
        }
        kovra.Close();
        bool bStillLoaded = IsLibraryLoaded();
        {
            std::lock_guard<std::mutex> tLock(tMutex);
            bUnloaded = true;
            tChanged.notify_all();
        }
        reader.join();
        evaluator.join();
        return bStillLoaded ? 3 : 0;
    });
    EXPECT_TRUE(tEnd.Succeeded()) << tEnd.Describe() << " (3: dlclose left the library loaded)";
}

// Each cycle starts the library afresh, which a library still loaded would refuse.
TEST(LibraryLoading, CyclesOfLoadingGiveBackTheirMemoryAndThreadKeys)
{
    constexpr int kCycles = 1100;  // more than the process's 1,024 thread keys
    constexpr int kWarmUpCycles = 100;
    long lResidentAfterWarmUp = 0;
    for (int nCycle = 0; nCycle < kCycles; ++nCycle) {
        SCOPED_TRACE(nCycle);
        CLoadedKovra kovra;
        ASSERT_TRUE(kovra.IsOpen()) << dlerror();
        ASSERT_TRUE(KOVRA_FUNCTION(kovra, qxInitialize)(nullptr)) << "the library stayed loaded from the cycle before";
        ASSERT_TRUE(UseLibrary(kovra));
        kovra.Close();
        if (nCycle == kWarmUpCycles - 1)
            lResidentAfterWarmUp = ResidentBytes();
    }
    pthread_key_t tHostKey;
    ASSERT_EQ(pthread_key_create(&tHostKey, nullptr), 0) << "the cycles used up the process's thread keys";
    pthread_key_delete(tHostKey);
    // Some 800 KB a cycle when nothing is given back.
    if (kMeasuresResidentMemory) {
        EXPECT_LT(ResidentBytes() - lResidentAfterWarmUp, 4L << 20);
    }
}

}  // namespace
