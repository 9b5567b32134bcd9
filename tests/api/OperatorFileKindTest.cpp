// Only a regular file is read as an operator file: a FIFO, a directory or a device
// is refused with 3220 at once, without waiting for a writer.

#include "ApiHarness.h"

#include "QXErrorID.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

namespace {

using OperatorFileKind = ApiTest;

// A directory of the test's own with a FIFO in it, removed afterwards.
class CFifoDirectory {
public:
    CFifoDirectory()
    {
        // The process id in the directory name keeps two test processes running at once from
        // sharing one FIFO, and create_directories does not fail if the directory already exists.
        m_path = std::filesystem::temp_directory_path() / ("kovra-fifo-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_path);
        // EXPECT rather than ASSERT, since a fatal assertion cannot return out of a constructor; a
        // FIFO that was not made leaves its case as a missing file.
        EXPECT_EQ(mkfifo(FifoPath().c_str(), 0600), 0);
    }
    // remove_all takes the FIFO and the directory together.
    ~CFifoDirectory() { std::filesystem::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }
    std::string FifoPath() const { return (m_path / "body.qxo").string(); }

private:
    std::filesystem::path m_path;
};

TEST_F(OperatorFileKind, AnythingButARegularFileIsRefusedAtOnce)
{
    CFifoDirectory directory;
    // An operator declared without a body, so that qxReadExpOpStr has one to give a file's body
    // to.
    ASSERT_EQ(qxDefineExpOp('G', "bodyless", "prefix", "number", "number x", nullptr, nullptr), 0);
    struct Case { const char* pszKind; std::string strPath; };
    const Case kCases[] = {
        {"a FIFO", directory.FifoPath()},
        {"a directory", directory.Path()},
        {"a device", "/dev/null"},
    };
    struct Form { const char* pszForm; long (*pfnRead)(const char*); };
    const Form kForms[] = {
        {"qxReadExpOp", [](const char* pszPath) {
             return qxReadExpOp('G', "fromfile", "prefix", "number", "number x", nullptr, pszPath);
         }},
        {"qxReadExpOpStr", [](const char* pszPath) { return qxReadExpOpStr('G', "bodyless", pszPath); }},
    };
    for (const Case& c : kCases) {
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(c.pszKind) + " read by " + form.pszForm);
            // Each read runs on its own thread, so a read that blocks in opening the FIFO can be
            // timed out instead of hanging the test; the last error is per thread, so it is
            // checked there.
            std::future<long> tRead = std::async(std::launch::async, [&] {
                long lError = form.pfnRead(c.strPath.c_str());
                EXPECT_EQ(qxGetLastErrorID(), lError);
                return lError;
            });
            if (tRead.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the read waits for a writer";
                // Opening the FIFO for writing without blocking releases a reader stuck in its
                // open, and the immediate close gives it end-of-file; otherwise get() below would
                // wait for ever.
                close(open(directory.FifoPath().c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
            }
            EXPECT_EQ(tRead.get(), kErrorObjectNotFound);
        }
    }
    // The failed qxReadExpOp defined nothing under its name.
    EXPECT_FALSE(qxIsOp('G', "fromfile"));
    EXPECT_EQ(qxEvalExpStrToNum("6 * 7"), 42.0);
    EXPECT_EQ(qxDeleteOp('G', "bodyless"), 0);
}

}  // namespace
