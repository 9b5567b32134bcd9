// kovra_demo at a terminal: the menu, a demonstration and its line loop typed on a
// pseudo-terminal, and the end-of-input key, which quits as 99 does.

#include "DemoProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoOnATerminal, RunsWhatIsTypedAndQuits)
{
    CDemoOnTerminal demo;
    ASSERT_TRUE(demo.IsRunning());
    demo.ReadUntil("Selection > ");
    ASSERT_TRUE(demo.Type("80\n"));
    EXPECT_NE(demo.ReadUntil("long double  ").find("Data Type sizes:"), std::string::npos);
    demo.ReadUntil("Selection > ");

    ASSERT_TRUE(demo.Type("30\n"));
    demo.ReadUntil("> ");
    ASSERT_TRUE(demo.Type("fester * 2\n"));
    EXPECT_NE(demo.ReadUntil("28.000000000000").find("28.000000000000"), std::string::npos);
    demo.ReadUntil("> ");
    ASSERT_TRUE(demo.Type("\n"));
    demo.ReadUntil("Selection > ");

    ASSERT_TRUE(demo.Type("99\n"));
    int nStatus = -1;
    ASSERT_TRUE(demo.Await(&nStatus));
    EXPECT_EQ(nStatus, 0);
}

TEST(DemoOnATerminal, TheEndOfInputKeyQuitsTheMenuAndEndsALineLoop)
{
    CDemoOnTerminal demo;
    ASSERT_TRUE(demo.IsRunning());
    demo.ReadUntil("Selection > ");
    ASSERT_TRUE(demo.Type("50\n"));
    demo.ReadUntil("> ");
    ASSERT_TRUE(demo.Type("\x04"));  // the terminal's end-of-input key, at the start of a line
    demo.ReadUntil("Selection > ");
    ASSERT_TRUE(demo.Type("\x04"));
    int nStatus = -1;
    ASSERT_TRUE(demo.Await(&nStatus)) << "the program waits on a terminal that has ended its input";
    EXPECT_EQ(nStatus, 0);
}

}  // namespace
