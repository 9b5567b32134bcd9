// Demonstration 30: variables and arrays of every kind, some in the library's storage
// and some over this demonstration's own memory, which the user then reads and
// changes in the line loop.

#include "DemoConsole.h"
#include "Demonstrations.h"
#include "kovra.h"

namespace {

constexpr long kCubeSide = 3;            // "oohbaby" is a cube of this side
constexpr long kGimliCount = 16;         // strings of "gimli"
constexpr long kGimliLength = 256;       // characters of each, the terminator included
constexpr long kComplexSquareDoubles = 2 * 2 * 2;  // "sauron": 2 by 2 complex numbers

}  // namespace

void ExternalVariableTest()
{
    qxCreatePublicContext("ExtVarTstContext");
    qxSetContext("ExtVarTstContext", false);

    // The memory the library links; what nothing sets reads as 0 or empty.
    double dFester = 14.0;
    double aOohbaby[kCubeSide * kCubeSide * kCubeSide] = {};
    for (long i = 0; i < kCubeSide; ++i)
        for (long j = 0; j < kCubeSide; ++j)
            for (long k = 0; k < kCubeSide; ++k)
                aOohbaby[(i * kCubeSide + j) * kCubeSide + k] = static_cast<double>(100 * i + 10 * j + k);
    double aFrodo[2] = {22.0, -31.0};
    double aSauron[kComplexSquareDoubles] = {2000.0, -3000.0};
    char aGimli[kGimliCount * kGimliLength] = {};

    qxSetNumVar('G', "wazoo", 13.0);  // fails: there is no wazoo to set
    qxLinkNumVar('G', "fester", &dFester);
    qxCreateNumArray('G', "hodaddy", 2, 2, 2, 0, 0, 0, 0);
    qxSetNumArrayElement('G', "hodaddy", 1959.05, 2, 0, 1, 0, 0, 0, 0);
    qxSetNumArrayElement('G', "hodaddy", 1958.05, 2, 1, 0, 0, 0, 0, 0);
    qxLinkNumArray('G', "oohbaby", aOohbaby, 3, kCubeSide, kCubeSide, kCubeSide, 0, 0, 0);
    qxSetRealVar('G', "bilbo", 111.0);  // fails: no bilbo
    qxSetImagVar('G', "bilbo", -37.2);  // fails: no bilbo
    qxLinkComplexVar('G', "frodo", aFrodo);
    qxCreateComplexArray('G', "gandalf", 2, 2, 2, 0, 0, 0, 0);
    qxSetComplexArrayElement('G', "gandalf", 1959.05, 14.0, 2, 0, 1, 0, 0, 0, 0);
    qxSetRealArrayElement('G', "gandalf", 1958.05, 2, 1, 0, 0, 0, 0, 0);
    qxSetImagArrayElement('G', "gandalf", 1.0, 2, 1, 0, 0, 0, 0, 0);
    qxLinkComplexArray('G', "sauron", aSauron, 2, 2, 2, 0, 0, 0, 0);
    qxLinkStrArray('G', "gimli", aGimli, kGimliLength, 1, kGimliCount, 0, 0, 0, 0, 0);
    qxCreateStrArray('G', "zindo", 32, 1, 10, 0, 0, 0, 0, 0);
    qxSetStrArrayElement('G', "zindo", "vrask", 1, 4, 0, 0, 0, 0, 0);
    qxCreateStrVar('C', "samwise", 256, nullptr);
    qxSetBoolVar('G', "gollum", false);  // fails: no gollum
    qxSetBoolVar('G', "gollum", true);

    RunLineLoop();
    qxDestroyPublicContext("ExtVarTstContext");
}
