// kovra_demo: the console demonstration of the exported interface. main starts the
// library, shows the menu and runs the demonstration chosen, until the user quits or
// the input ends, and unloads the library.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kQuitChoice = 99;

constexpr char kMenu[] =
    "\n\n"
    " --------------------------------\n"
    "|||| Kovra Demonstration Menu ||||\n"
    " --------------------------------\n"
    "\n"
    "10 -- Command Line\n"
    "20 -- External Operator Demo\n"
    "30 -- External Variable Demo\n"
    "40 -- Recursive Operator Demo\n"
    "50 -- Multiple Context Demo\n"
    "60 -- Select-Case Demo\n"
    "70 -- Performance Test\n"
    "80 -- Data Type Sizes\n"
    "90 -- Life Game Demo\n"
    "\n"
    "99 -- Quit\n"
    "\n"
    "Selection ";

struct SDemonstration {
    long lChoice;
    void (*pfnRun)();
};

// The demonstrations by menu number; a number without a row shows the menu again.
constexpr SDemonstration kDemonstrations[] = {
    {10, CommandLine}, {20, CallbackDemo}, {30, ExternalVariableTest}, {40, RecursiveDemo}, {50, ContextDemo},
    {60, SelectDemo},  {70, TimingTest},   {80, ShowDataTypeSizes},    {90, LifeDemo},
};

void RunDemonstration(long lChoice)
{
    for (const SDemonstration& demonstration : kDemonstrations)
        if (demonstration.lChoice == lChoice)
            demonstration.pfnRun();
}

}  // namespace

int main()
{
    const bool bLoaded = qxLoadKovra();
    qxInitialize(nullptr);
    if (!bLoaded) {
        qxUnloadKovra();
        return 0;
    }
    char szChoice[kLineCapacity];
    for (;;) {
        PrintText(kMenu);
        // The end of the input quits, as 99 does.
        if (!GetInputString(szChoice, sizeof szChoice))
            break;
        const long lChoice = std::strtol(szChoice, nullptr, 10);
        if (lChoice == kQuitChoice)
            break;
        RunDemonstration(lChoice);
    }
    qxUnloadKovra();
    return 0;
}
