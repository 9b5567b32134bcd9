// kovra_demo reads its operator files from its working directory: without them each
// demonstration that needs one says which operator it could not load and why, and
// the build puts them beside the program, so that it runs from there too.

#include "DemoProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

constexpr char kMissingFile[] = "Executor: requested object not found\r\n\n";

// A directory of the test's own, holding the demonstration's operator files named,
// removed afterwards.
class CWorkingDirectory {
public:
    explicit CWorkingDirectory(std::initializer_list<const char*> vFiles)
    {
        char szTemplate[] = "/tmp/kovra-demo-XXXXXX";
        if (mkdtemp(szTemplate))
            m_path = szTemplate;
        for (const char* pszFile : vFiles)
            std::filesystem::copy_file(std::filesystem::path(kDemoDirectory) / pszFile, m_path / pszFile);
    }
    ~CWorkingDirectory()
    {
        if (!m_path.empty())
            std::filesystem::remove_all(m_path);
    }
    CWorkingDirectory(const CWorkingDirectory&) = delete;
    CWorkingDirectory& operator=(const CWorkingDirectory&) = delete;
    const char* Path() const { return m_path.c_str(); }

private:
    std::filesystem::path m_path;
};

// Each demonstration reads its operator files from the working directory; without
// them it says which step failed and why, drops its context and goes on.
TEST(OperatorFilesMissing, EachDemonstrationSaysWhichOperatorItCouldNotLoad)
{
    struct SCase {
        const char* pszName;
        std::initializer_list<const char*> vFiles;  // in the working directory
        const char* pszInput;
        std::string strExpected;
    };
    const std::string strNoInitlife = std::string("Opening ./initlife.qxo\r\nFailed to load INITLIFE operator.\r\n") +
                                      kMissingFile;
    const SCase kCases[] = {
        // Twice: the failed demonstration left no operator behind in a context.
        {"no initlife.qxo", {"life.qxo", "select.qxo"}, "90\n90\n", strNoInitlife + kMenuPrompt + strNoInitlife},
        {"no life.qxo", {"initlife.qxo"}, "90\n",
         std::string("Opening ./initlife.qxo\r\nOpening ./life.qxo\r\nFailed to read LIFE operator.\r\n") +
             kMissingFile},
        // The line loop runs on without the operator.
        {"no select.qxo", {}, "60\nstepfunc(95)\n\n",
         std::string("Failed to load STEPFUNC operator.\r\n") + kMissingFile + "> " +
             "  \nExecutor: target variable is not defined\n" + "> "},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CWorkingDirectory directory(c.vFiles);
        ASSERT_NE(*directory.Path(), '\0');
        const SDemoRun run = RunDemoIn(directory.Path(), std::string(c.pszInput) + "99\n");
        ASSERT_TRUE(run.bEnded);
        EXPECT_EQ(run.nExitStatus, 0);
        EXPECT_EQ(run.strOutput, kMenuPrompt + c.strExpected + kMenuPrompt);
    }
}

TEST(OperatorFilesBesideTheProgram, TheBuiltProgramRunsFromItsOwnDirectory)
{
    const std::string strDirectory = std::filesystem::path(kDemoProgram).parent_path().string();
    const SDemoRun run = RunDemoIn(strDirectory.c_str(), "60\nstepfunc(85)\n\n99\n");
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.strOutput, kMenuPrompt + "> " + "  3.000000000000\n" + "> " + kMenuPrompt);
}

}  // namespace
