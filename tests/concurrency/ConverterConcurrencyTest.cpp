// Several contexts convert at once over the one cosmic operator list, each with its
// own converter and list, while another thread adds cosmic operators.

#include "engine/ConverterFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 6;
constexpr int kRounds = 150;
constexpr int kAddedOperators = 200;

struct Case {
    const char* pszText;
    const char* pszPostfix;
};

const Case kCases[] = {
    {"a = 2*(3+4)", "@a#d2#d3#d4!1101.2!1301.2!101.2;"},
    {"max(1, min(2, 3))", "#d1#d2#d3!2116.2!2117.2;"},
    {"a[1,2] = 5", "@a#d1#d2!2701.3#d5!101.2;"},
    {"2pi r", "#d2!2803.0!1302.2@r!1302.2;"},
    {"- -x + sin y!", "@x!2501.1!1501.1@y!2001.1!1305.1!1101.2;"},
    {"if (x > 0) then y = 1; else y = 2; end",
     "@x#d0!1002.2!5001.1!5003.0@y#d1!101.2;!5004.0@y#d2!101.2;!5021.0;"},
    {"s = \"a;b\" $+ left(t, 2)", "@s$3:a;b@t#d2!1201.2!1103.2!101.2;"},
    {"x = not a and b or c xor d", "@x@a!2504.1@b!402.2@c@d!302.2!202.2!101.2;"},
};

TEST(ConverterConcurrency, ContextsConvertOverOneCosmicList)
{
    CQXOperatorList* pCosmicList = CreateOperatorList();
    ASSERT_NE(pCosmicList, nullptr);
    {
        // The standard dialect is loaded while holding the cosmic tables' lock, and that lock is
        // let go before any thread starts.
        CQXCosmicTablesGuard tGuard;
        ASSERT_EQ(LoadStandardDialect(pCosmicList, true), 0);
    }
    std::atomic<int> nWrong{0};
    std::atomic<bool> bStop{false};

    auto convert = [&]() {
        // Each thread has its own converter, while all of them share the one cosmic list.
        CTestConverter converter(true, '.', '"', pCosmicList);
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            for (const Case& c : kCases) {
                SConversion result = converter.Convert(c.pszText);
                // Every case must convert with no error to exactly its expected postfix, in every
                // round on every thread.
                if (result.lError != 0 || result.strPostfix != c.pszPostfix)
                    ++nWrong;
            }
        }
    };
    // Defining cosmic operators adds rows and makes the indexes rebuild under the
    // readers' feet unless every operation holds the lock.
    auto define = [&]() {
        // bStop lets the definer quit early once every converter has finished.
        for (int i = 0; i < kAddedOperators && !bStop; ++i) {
            std::string strToken = "zz" + std::to_string(i);
            CQXCosmicTablesGuard tGuard;
            // Tokens "zz0" to "zz199" take IDs from 10000 up. No case text contains them, so the
            // expected postfix strings hold while they are being added.
            LoadOperatorRow(pCosmicList, strToken.c_str(), 10000 + i, FIX_PREFIX, 1, 1, 621, true, true, true, true);
        }
    };

    std::vector<std::thread> threads;
    // The definer is thread 0, which is why the join loop starts at 1.
    threads.emplace_back(define);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(convert);
    for (std::size_t i = 1; i < threads.size(); ++i)
        threads[i].join();
    // The list is destroyed only after the definer has also been joined, so no thread still uses
    // it.
    bStop = true;
    threads[0].join();

    EXPECT_EQ(nWrong.load(), 0);
    DestroyOperatorList(pCosmicList);
}

}  // namespace
