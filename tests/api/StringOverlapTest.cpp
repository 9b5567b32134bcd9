// A string set from its own storage: every write of a text, by name, by handle, into
// an element, into host memory and by the language's assignments, stores the text
// the source held, however source and target overlap.

#include "ApiVariableFixture.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using StringOverlapTest = ApiVariableTest;

constexpr const char* kText = "abcdef";

// One way of writing a text into a string: where the string's own storage lies, and
// the write.
struct SWritePath {
    const char* pszPath;
    std::function<char*()> fnStorage;
    std::function<bool(const char*)> fnWrite;
};

TEST_F(StringOverlapTest, EveryStringWriteTakesTheSourcesText)
{
    QXHandle ullScalar = qxCreateStrVar('G', "s", 16, kText);
    QXHandle ullArray = qxCreateStrArray('G', "t", 16, 1, 3, 0, 0, 0, 0, 0);
    char szHost[16];
    ASSERT_TRUE(qxLinkStrVar('G', "h", szHost, sizeof szHost));
    ASSERT_NE(ullScalar, 0u);
    ASSERT_NE(ullArray, 0u);
    const SWritePath kPaths[] = {
        {"by name", [] { return qxGetStrVarValue('G', "s"); },
         [](const char* pszText) { return qxSetStrVar('G', "s", pszText); }},
        {"by handle", [=] { return qxGetStrVarValueByHandle(ullScalar); },
         [=](const char* pszText) { return qxSetStrVarByHandle(ullScalar, pszText); }},
        {"host memory", [&szHost]() -> char* { return szHost; },
         [](const char* pszText) { return qxSetStrVar('G', "h", pszText); }},
        {"element by name", [] { return qxGetStrArrayElement('G', "t", 1, 2, 0, 0, 0, 0, 0); },
         [](const char* pszText) { return qxSetStrArrayElement('G', "t", pszText, 1, 2, 0, 0, 0, 0, 0); }},
        {"element by handle", [=] { return qxGetStrArrayElementByHandle(ullArray, 1, 2, 0, 0, 0, 0, 0); },
         [=](const char* pszText) { return qxSetStrArrayElementByHandle(ullArray, pszText, 1, 2, 0, 0, 0, 0, 0); }},
    };
    for (const SWritePath& path : kPaths) {
        for (int nOffset : {0, 2, 6}) {
            SCOPED_TRACE(testing::Message() << path.pszPath << ", text from offset " << nOffset);
            ASSERT_TRUE(path.fnWrite(kText));
            char* pszStorage = path.fnStorage();
            ASSERT_NE(pszStorage, nullptr);
            ASSERT_TRUE(path.fnWrite(pszStorage + nOffset));
            EXPECT_STREQ(path.fnStorage(), kText + nOffset);
        }
    }
    // A scalar keeps nothing of its old text behind the new one.
    ASSERT_TRUE(qxSetStrVar('G', "h", kText));
    ASSERT_TRUE(qxSetStrVar('G', "h", szHost + 4));
    EXPECT_EQ(std::string(szHost, sizeof szHost), std::string("ef") + std::string(sizeof szHost - 2, '\0'));
}

TEST_F(StringOverlapTest, AssignmentsInTheLanguageTakeTheSourcesText)
{
    qxSetDefaultVariableScope('G');
    char szHost[16] = "abcdef";
    ASSERT_TRUE(qxLinkStrVar('G', "h", szHost, sizeof szHost));
    ASSERT_NE(qxCreateStrArray('G', "t", 16, 1, 3, 0, 0, 0, 0, 0), 0u);
    ASSERT_TRUE(qxSetStrArrayElement('G', "t", kText, 1, 0, 0, 0, 0, 0, 0));
    struct Case { const char* pszText; const char* pszName; const char* pszExpected; };
    const Case kCases[] = {
        {"h = h", "h", kText},
        {"h = (h)", "h", kText},
        {"t[0] = t[0]", "t", kText},
        {"t[1] = t[0]; t[0] = t[1]", "t", kText},
        {"string s; s = h; s = s", "s", kText},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszText);
        qxEvalExpStr(c.pszText);
        ASSERT_EQ(qxGetLastErrorID(), 0);
        const char* pszValue = std::strcmp(c.pszName, "t") == 0 ? qxGetStrArrayElement('G', "t", 1, 0, 0, 0, 0, 0, 0)
                                                                : qxGetStrVarValue('G', c.pszName);
        ASSERT_NE(pszValue, nullptr);
        EXPECT_STREQ(pszValue, c.pszExpected);
    }
}

}  // namespace
