// The operator protocol: operand slots and their order, the default verification,
// the result value's ownership, type classes and the shared value access.

#include "AddressSanitizer.h"
#include "QXDatum.h"
#include "QXOperator.h"
#include "operators/OperatorHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// An operator of 'lNeeded' to 'lMaximum' operands returning 'eReturnType'; its run
// only moves on.
class CProbeOperator : public CQXOperator {
public:
    // Stores the counts and return type that the three getter overrides hand back. The tests below
    // show the base class following them: VerifyOperands checks capacity and operand types against
    // them, and SetResultOperand types the result by the return type. That lets each table row
    // configure the probe without a new operator class.
    CProbeOperator(long lNeeded, long lMaximum, EQXDataType eReturnType = eQXTypeNumber)
        : m_lNeeded(lNeeded), m_lMaximum(lMaximum), m_eReturnType(eReturnType)
    {
    }
    // Advance(0, pc) moves pc on by one without reading any operand. FreshOperator sees this
    // through DoComplexOperation, which takes pc from 3 to 4.
    long DoOperation(long& pc) override { return Advance(0, pc); }
    long GetOperandsNeeded() override { return m_lNeeded; }
    long GetOperandsMaximum() override { return m_lMaximum; }
    EQXDataType GetReturnType() override { return m_eReturnType; }

private:
    long m_lNeeded, m_lMaximum;
    EQXDataType m_eReturnType;
};

// Builds an owned value of the given type through the harness helpers. Tests either fill its bytes
// directly or leave it as created.
std::unique_ptr<CQXDatum> MakeCell(EQXDataType eType)
{
    return MakeValue(OfType(eType));
}

std::unique_ptr<CQXDatum> MakeNumber(double dValue)
{
    return MakeValue(Num(dValue));
}

// Operand kinds of the verification table.
enum EKind { kNumber, kComplex, kString, kBoolean, kNone, kUndefined, kMissing };

// Maps a table kind to a fresh operand. kMissing yields nullptr, so the slot counts as assigned
// but holds no value, and the table expects that to verify as too few operands.
std::unique_ptr<CQXDatum> MakeOperand(EKind eKind)
{
    switch (eKind) {
    case kNumber: return MakeNumber(1.0);
    case kComplex: return MakeCell(eQXTypeComplex);
    case kString: return MakeCell(eQXTypeString);
    case kBoolean: return MakeCell(eQXTypeBoolean);
    case kNone: return MakeCell(eQXTypeNone);
    case kUndefined: return MakeValue(Undefined());
    case kMissing: break;
    }
    return nullptr;
}

// One row of the verification table: the probe's needed and maximum counts and its return type,
// the capacity given to CreateOperandList, the operands, and the status VerifyOperands must return
// (0 when it passes).
struct VerifyCase {
    const char* pszName;
    long lNeeded, lMaximum;
    EQXDataType eReturnType;
    long lCapacity;
    std::vector<EKind> vOperands;  // assigned last first; fewer leave the first slots empty
    long lStatus;
};

// The rows pin the order of the checks. Capacity is checked against needed and maximum first, so
// an empty list of capacity 3 still reports too many. Leading slots left empty come next, then
// each operand in turn. A mismatch on an earlier operand wins over a later undefined one, while a
// complex operand yields to a later mismatch. A none-typed operand reports not defined whatever
// the return type.
const VerifyCase kVerifyCases[] = {
    {"capacity below needed", 2, 2, eQXTypeNumber, 1, {kNumber}, kErrorTooFewOperands},
    {"capacity above maximum", 2, 2, eQXTypeNumber, 3, {kNumber, kNumber, kNumber}, kErrorTooManyOperands},
    {"capacity above maximum before empty slots", 1, 2, eQXTypeNumber, 3, {}, kErrorTooManyOperands},
    {"first slot never filled", 1, 2, eQXTypeNumber, 2, {kNumber}, kErrorTooFewOperands},
    {"no operands", 0, 0, eQXTypeNumber, 0, {}, 0},
    {"numbers", 2, 2, eQXTypeNumber, 2, {kNumber, kNumber}, 0},
    {"null operand", 2, 2, eQXTypeNumber, 2, {kMissing, kNumber}, kErrorTooFewOperands},
    {"undefined", 2, 2, eQXTypeNumber, 2, {kNumber, kUndefined}, kErrorNotDefined},
    {"string for a number", 2, 2, eQXTypeNumber, 2, {kString, kNumber}, kVerifyTypeMismatch},
    {"statement for a number", 1, 1, eQXTypeNumber, 1, {kNone}, kErrorNotDefined},
    {"statement for a string", 1, 1, eQXTypeString, 1, {kNone}, kErrorNotDefined},
    {"number for a string", 1, 1, eQXTypeString, 1, {kNumber}, kVerifyTypeMismatch},
    {"strings", 2, 2, eQXTypeString, 2, {kString, kString}, 0},
    {"complex", 2, 2, eQXTypeNumber, 2, {kComplex, kNumber}, kVerifyComplexOperand},
    {"complex, then a mismatch", 2, 2, eQXTypeNumber, 2, {kComplex, kString}, kVerifyTypeMismatch},
    {"mismatch before undefined", 2, 2, eQXTypeNumber, 2, {kString, kUndefined}, kVerifyTypeMismatch},
    // A boolean return type still demands numeric operands under the base class.
    {"boolean return, number", 1, 1, eQXTypeBoolean, 1, {kNumber}, 0},
    {"boolean return, boolean", 1, 1, eQXTypeBoolean, 1, {kBoolean}, kVerifyTypeMismatch},
};

TEST(OperatorVerification, DefaultChecksInOrder)
{
    for (const VerifyCase& c : kVerifyCases) {
        SCOPED_TRACE(c.pszName);
        CProbeOperator probe(c.lNeeded, c.lMaximum, c.eReturnType);
        // The row keeps ownership of its operands in this vector, so they stay alive through the
        // VerifyOperands call.
        std::vector<std::unique_ptr<CQXDatum>> vOperands;
        ASSERT_EQ(probe.CreateOperandList(c.lCapacity), 0);
        // Walking the list in reverse assigns the last operand first. When a row has fewer
        // operands than capacity, the leading slots stay empty, and the early rows rely on that.
        for (auto it = c.vOperands.rbegin(); it != c.vOperands.rend(); ++it) {
            vOperands.push_back(MakeOperand(*it));
            ASSERT_EQ(probe.AssignOperand(vOperands.back().get()), 0);
        }
        EXPECT_EQ(probe.VerifyOperands(), c.lStatus);
        // Verifying never sets the verified flag; every row, passing ones included, expects
        // IsVerified false afterwards.
        EXPECT_FALSE(probe.IsVerified());
    }
}

TEST(OperatorOperands, AssignedLastFirstListInSourceOrder)
{
    CProbeOperator probe(4, 4);
    ASSERT_EQ(probe.CreateOperandList(4), 0);
    std::unique_ptr<CQXDatum> apOperands[4];
    // Assigning index 3 down to 0 shows each new operand taking the front position. After
    // assigning i the count is 4 - i (for example, i = 3 gives a count of 1), and index 0 is the
    // operand just assigned.
    for (long i = 3; i >= 0; --i) {
        apOperands[i] = MakeNumber(static_cast<double>(i));
        ASSERT_EQ(probe.AssignOperand(apOperands[i].get()), 0);
        EXPECT_EQ(probe.GetOperandCount(), 4 - i);
        EXPECT_EQ(probe.GetOperandByIndex(0), apOperands[i].get());
    }
    auto pFifth = MakeNumber(5.0);
    // A fifth assignment into the full list is refused, and neither the count nor the capacity
    // changes.
    EXPECT_EQ(probe.AssignOperand(pFifth.get()), kErrorTooManyOperands);
    EXPECT_EQ(probe.GetOperandCount(), 4);
    EXPECT_EQ(probe.GetOperandCapacity(), 4);
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(probe.GetOperandByIndex(i), apOperands[i].get());
        // GetOperands exposes the same slots in source order, matching the indexed access.
        EXPECT_EQ(probe.GetOperands()[i], apOperands[i].get());
    }
    // Indexes outside the filled range on either side give nullptr rather than failing.
    EXPECT_EQ(probe.GetOperandByIndex(-1), nullptr);
    EXPECT_EQ(probe.GetOperandByIndex(4), nullptr);
    EXPECT_EQ(probe.VerifyOperands(), 0);
}

TEST(OperatorOperands, PartlyFilledListBoundsItsIndex)
{
    CProbeOperator probe(1, 4);
    ASSERT_EQ(probe.CreateOperandList(4), 0);
    auto pLast = MakeNumber(4.0);
    auto pThird = MakeNumber(3.0);
    probe.AssignOperand(pLast.get());
    probe.AssignOperand(pThird.get());
    // Index 0 is the earliest filled slot, not slot 0 of the capacity. With two of four slots
    // filled, indexes 0 and 1 reach them and index 2 is already out of range.
    EXPECT_EQ(probe.GetOperandByIndex(0), pThird.get());
    EXPECT_EQ(probe.GetOperandByIndex(1), pLast.get());
    EXPECT_EQ(probe.GetOperandByIndex(2), nullptr);
    // Only one operand is needed, yet the two empty leading slots still fail verification, as in
    // the table's first-slot-never-filled row.
    EXPECT_EQ(probe.VerifyOperands(), kErrorTooFewOperands);
}

// A new list replaces the old one; an operator without a list, or with a list of a
// negative count, takes no operand.
TEST(OperatorOperands, NewListReplacesTheOldAndNoListTakesNothing)
{
    auto pOperand = MakeNumber(1.0);
    CProbeOperator probe(0, 2);
    // Before any CreateOperandList the operator has no slots, so assigning is refused with the
    // too-many status.
    EXPECT_EQ(probe.AssignOperand(pOperand.get()), kErrorTooManyOperands);
    ASSERT_EQ(probe.CreateOperandList(2), 0);
    probe.AssignOperand(pOperand.get());
    // Recreating the list with capacity 1 drops the earlier assignment: the count returns to 0 and
    // the old pointer is no longer reachable.
    ASSERT_EQ(probe.CreateOperandList(1), 0);
    EXPECT_EQ(probe.GetOperandCount(), 0);
    EXPECT_EQ(probe.GetOperandByIndex(0), nullptr);
    EXPECT_EQ(probe.AssignOperand(pOperand.get()), 0);
    EXPECT_EQ(probe.GetOperandByIndex(0), pOperand.get());
    // A negative capacity is accepted with status 0 but leaves capacity 0, so the next assignment
    // is refused.
    EXPECT_EQ(probe.CreateOperandList(-3), 0);
    EXPECT_EQ(probe.GetOperandCapacity(), 0);
    EXPECT_EQ(probe.AssignOperand(pOperand.get()), kErrorTooManyOperands);
}

// An operand count from a text too large to allocate leaves an operator that takes
// no operand.
TEST(OperatorOperands, ListWithoutMemoryTakesNoOperand)
{
#ifdef KOVRA_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an allocation this large";
#else
    CProbeOperator probe(1, 1);
    // A capacity of 1 << 60 slots cannot be allocated. The call reports out of memory and leaves
    // capacity 0, after which assignment is refused and verification reports too few operands for
    // the one needed.
    EXPECT_EQ(probe.CreateOperandList(1L << 60), kErrorOutOfMemory);
    EXPECT_EQ(probe.GetOperandCapacity(), 0);
    auto pOperand = MakeNumber(1.0);
    EXPECT_EQ(probe.AssignOperand(pOperand.get()), kErrorTooManyOperands);
    EXPECT_EQ(probe.VerifyOperands(), kErrorTooFewOperands);
#endif
}

TEST(OperatorResult, SetTwiceDeletesTheFirstOwnedResult)
{
    // Comparing live-object counts before and after the scope shows that each result the operator
    // created was deleted with it.
    long lLiveBefore = CQXObject::GetLiveObjectCount();
    {
        CProbeOperator probe(0, 0);
        // Given nullptr, the operator creates its own result of the return type (a number here)
        // and owns it.
        CQXDatum* pFirst = probe.SetResultOperand(nullptr);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_TRUE(probe.OwnsResult());
        EXPECT_EQ(pFirst->GetDataType(), eQXTypeNumber);
        long lLiveWithOne = CQXObject::GetLiveObjectCount();
        CQXDatum* pSecond = probe.SetResultOperand(nullptr);
        ASSERT_NE(pSecond, nullptr);
        EXPECT_EQ(probe.GetResultOperand(), pSecond);
        // The live count is unchanged after the second call, so the first owned result was deleted
        // when the second replaced it.
        EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveWithOne);
    }
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveBefore);
}

// A handed-over value is retyped to the return type, cleared and owned.
TEST(OperatorResult, HandedOverValueIsRetypedClearedAndOwned)
{
    long lLiveBefore = CQXObject::GetLiveObjectCount();
    {
        CProbeOperator probe(0, 0, eQXTypeBoolean);
        auto pHanded = MakeCell(eQXTypeString);
        pHanded->SetValue("text");
        // release() hands the string value to the operator. The boolean return type forces a
        // retype, and a first byte of 0 shows the old text did not survive.
        CQXDatum* pResult = probe.SetResultOperand(pHanded.release());
        EXPECT_EQ(pResult->GetDataType(), eQXTypeBoolean);
        EXPECT_EQ(*static_cast<unsigned char*>(pResult->GetValue()), 0);
        EXPECT_TRUE(probe.OwnsResult());
    }
    // The count returns to its start, so the adopted value was deleted along with the operator.
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLiveBefore);
}

// Handed the value it owns already, the operator keeps it instead of deleting the
// value it is about to adopt.
TEST(OperatorResult, SetResultOperandKeepsTheValueItOwns)
{
    CProbeOperator probe(0, 0);
    CQXDatum* pResult = probe.SetResultOperand(nullptr);
    ASSERT_EQ(CQXOperator::WriteReal(pResult, 8.0), 0);
    // Handing back the current result returns the same pointer. Reading 0 rather than the 8 just
    // written shows the value was still cleared.
    EXPECT_EQ(probe.SetResultOperand(pResult), pResult);
    EXPECT_TRUE(probe.OwnsResult());
    double dValue = -1.0;
    EXPECT_EQ(CQXOperator::ReadReal(pResult, &dValue), 0);
    EXPECT_EQ(dValue, 0.0);  // cleared, and still alive
}

// A result the operator does not own stays alive when the operator goes.
TEST(OperatorResult, ResultNotOwnedOutlivesTheOperator)
{
    auto pResult = MakeNumber(3.0);
    {
        CProbeOperator probe(0, 0);
        // SetResultOperand takes ownership of a handed-over value, so ownership is switched off
        // here. Otherwise the operator's destructor would delete the value that pResult still
        // owns.
        probe.SetResultOperand(pResult.get());
        probe.SetOwnsResult(false);
    }
    EXPECT_EQ(pResult->GetDataType(), eQXTypeNumber);
}

TEST(OperatorDefaults, FreshOperator)
{
    CProbeOperator probe(0, 0);
    EXPECT_STREQ(probe.GetObjectTag(), "__OLOO__");
    // Every link starts at -1 and the top-link operator at nullptr.
    EXPECT_EQ(probe.GetTopLink(), -1);
    EXPECT_EQ(probe.GetSkipLink(), -1);
    EXPECT_EQ(probe.GetTrueLink(), -1);
    EXPECT_EQ(probe.GetFalseLink(), -1);
    EXPECT_EQ(probe.GetTopLinkOperator(), nullptr);
    EXPECT_TRUE(probe.GetConditionSense());
    EXPECT_FALSE(probe.VerifiesOnBuild());
    EXPECT_EQ(probe.GetResultOperand(), nullptr);
    EXPECT_FALSE(probe.OwnsResult());
    EXPECT_EQ(probe.GetReturnType(), eQXTypeNumber);
    EXPECT_EQ(probe.GetReturnClass(), eQXTypeNumeric);
    // Optimize reports success without setting the optimized flag; only Finalize sets it.
    EXPECT_EQ(probe.Optimize(), 0);
    EXPECT_FALSE(probe.IsOptimized());
    EXPECT_EQ(probe.Finalize(), 0);
    EXPECT_TRUE(probe.IsOptimized());
    // pc starts at 3 so that the single step to 4 is visible.
    long pc = 3;
    EXPECT_EQ(probe.DoComplexOperation(pc), 0);  // runs the real form
    EXPECT_EQ(pc, 4);
}

// Type numbers are given raw and cast to the enum, so the table pins the class of each listed
// value independently of enumerator names.
TEST(OperatorTypeClass, MapsEveryTypeToItsCheckClass)
{
    struct Row { int nType; EQXDataType eClass; };
    const Row kRows[] = {
        {0, eQXTypeNumeric}, {12, eQXTypeNumeric}, {16, eQXTypeNumeric}, {17, eQXTypeNumeric},
        {18, eQXTypeNumeric}, {19, eQXTypeString}, {20, eQXTypeNumeric}, {21, eQXTypeString},
        {22, eQXTypeDate}, {23, eQXTypeDate}, {24, eQXTypeDate}, {25, eQXTypeObject},
        {26, eQXTypeOpaque}, {32, eQXTypeNumeric}, {34, eQXTypeNumeric}, {36, eQXTypeNumeric},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.nType);
        EXPECT_EQ(CQXOperator::GetTypeClass(static_cast<EQXDataType>(row.nType)), row.eClass);
    }
}

// Values of the numeric class hold numbers of many widths, and some hold none: each
// read goes by the value's type, never eight bytes from a smaller element.
TEST(OperatorValueAccess, NumericReadsGoThroughTheValueType)
{
    struct Row {
        const char* pszName;
        EQXDataType eType;
        std::int64_t nBits;  // the element's bytes, as many as the type has
        double dExpected;
    };
    // Each nBits holds the element's bit pattern: the unsigned casts store -5 and -70000 as 16-
    // and 32-bit patterns, which must come back as negative numbers. The heap string and label
    // rows expect 0.0 despite nonzero bits, because those types hold no number.
    const Row kRows[] = {
        {"unsigned 8-bit", eQXTypeUTinyInt, 200, 200.0},
        {"signed 16-bit", eQXTypeShort, static_cast<std::uint16_t>(-5), -5.0},
        {"signed 32-bit", eQXTypeInt, static_cast<std::uint32_t>(-70000), -70000.0},
        {"boolean", eQXTypeBoolean, 1, 1.0},
        {"heap string", eQXTypeHeapString, 0x41, 0.0},
        {"label", eQXTypeLabel, 12345, 0.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.pszName);
        auto pCell = MakeCell(row.eType);
        // Only GetAtomSize bytes are copied, so each cell receives no more bytes than its element
        // holds.
        std::memcpy(pCell->GetValue(), &row.nBits, static_cast<std::size_t>(pCell->GetAtomSize()));
        double dValue = -1.0;
        EXPECT_EQ(CQXOperator::ReadReal(pCell.get(), &dValue), 0);
        EXPECT_EQ(dValue, row.dExpected);
        // None of these types carries an imaginary part, so it reads as 0.0.
        EXPECT_EQ(CQXOperator::ReadImaginary(pCell.get()), 0.0);
    }
}

// A statement's value (type none) has one byte and no number.
TEST(OperatorValueAccess, OperandOfTypeNoneIsRefused)
{
    auto pNone = MakeCell(eQXTypeNone);
    // The assertion fixes the one-byte size of a none value before reading it.
    ASSERT_EQ(pNone->GetAtomSize(), 1);
    double dValue = 0.0;
    EXPECT_EQ(CQXOperator::ReadReal(pNone.get(), &dValue), kErrorNotDefined);
    // A null operand is reported differently from a none value: too few operands rather than not
    // defined. Verification then reports the same not-defined status for the none operand.
    EXPECT_EQ(CQXOperator::ReadReal(nullptr, &dValue), kErrorTooFewOperands);
    CProbeOperator probe(1, 1);
    probe.CreateOperandList(1);
    probe.AssignOperand(pNone.get());
    EXPECT_EQ(probe.VerifyOperands(), kErrorNotDefined);
}

// Numbers are written only into values that hold doubles, booleans only into
// booleans; anything else is refused without a write.
TEST(OperatorValueAccess, WritesKeepToTheValueType)
{
    auto pText = MakeCell(eQXTypeString);
    auto pBoolean = MakeCell(eQXTypeBoolean);
    auto pNumber = MakeNumber(1.0);
    EXPECT_EQ(CQXOperator::WriteReal(pText.get(), 2.0), kErrorTypeMismatch);
    EXPECT_EQ(CQXOperator::WriteReal(pBoolean.get(), 2.0), kErrorTypeMismatch);
    EXPECT_EQ(CQXOperator::WriteBoolean(pNumber.get(), true), kErrorTypeMismatch);
    // A null target is reported with the out-of-memory status.
    EXPECT_EQ(CQXOperator::WriteReal(nullptr, 2.0), kErrorOutOfMemory);
    EXPECT_EQ(CQXOperator::WriteBoolean(pBoolean.get(), true), 0);
    EXPECT_EQ(*static_cast<unsigned char*>(pBoolean->GetValue()), 1);

    // WriteComplex marks the number complex. A later WriteReal changes only the real part and
    // keeps 4.0, while WriteRealOnly also zeroes the imaginary part yet leaves the value marked
    // complex.
    EXPECT_EQ(CQXOperator::WriteComplex(pNumber.get(), 3.0, 4.0), 0);
    EXPECT_TRUE(pNumber->IsComplex());
    EXPECT_EQ(CQXOperator::ReadImaginary(pNumber.get()), 4.0);
    EXPECT_EQ(CQXOperator::WriteReal(pNumber.get(), 5.0), 0);
    EXPECT_EQ(CQXOperator::ReadImaginary(pNumber.get()), 4.0);
    EXPECT_EQ(CQXOperator::WriteRealOnly(pNumber.get(), 6.0), 0);
    EXPECT_EQ(CQXOperator::ReadImaginary(pNumber.get()), 0.0);
    EXPECT_TRUE(pNumber->IsComplex());
}

}  // namespace
