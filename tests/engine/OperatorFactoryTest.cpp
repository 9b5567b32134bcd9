// The operator factory: each built-in ID with a class gives a new object of that
// class carrying the ID; other IDs give none.

#include "QXArithmeticOperators.h"
#include "QXConstantOperators.h"
#include "QXOperator.h"
#include "QXOperatorFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

template <typename TOperator>
bool IsA(const CQXOperator* pOperator)
{
    return dynamic_cast<const TOperator*>(pOperator) != nullptr;
}

struct Case {
    long lOperatorID;
    bool (*pfnIsClass)(const CQXOperator*);
    const char* pszTag;
};

const Case kCases[] = {
    {1101, IsA<CQXAdditionOperator>, "__OLOAOB__"},
    {1102, IsA<CQXSubtractionOperator>, "__OLOSOJ__"},
    {1301, IsA<CQXMultiplicationOperator>, "__OLOMOG__"},
    {1302, IsA<CQXMultiplicationOperator>, "__OLOMOG__"},
    {1303, IsA<CQXDivisionOperator>, "__OLODOF__"},
    {1304, IsA<CQXModuloOperator>, "__OLOMOF__"},
    {1305, IsA<CQXFactorialOperator>, "__OLOFOB__"},
    {1401, IsA<CQXExponentOperator>, "__OLOEOH__"},
    {1402, IsA<CQXExponentOperator>, "__OLOEOH__"},
    {1501, IsA<CQXNegationOperator>, "__OLONOB__"},
    {2501, IsA<CQXNegationOperator>, "__OLONOB__"},
    {1502, IsA<CQXPositiveOperator>, "__OLOPOG__"},
    {2502, IsA<CQXPositiveOperator>, "__OLOPOG__"},
    {2601, IsA<CQXPreIncrementOperator>, "__OLOPIOC__"},
    {2602, IsA<CQXPostIncrementOperator>, "__OLOPIOB__"},
    {2603, IsA<CQXPreDecrementOperator>, "__OLOPDOC__"},
    {2604, IsA<CQXPostDecrementOperator>, "__OLOPDOB__"},
    {2801, IsA<CQXTrueOperator>, "__OLOTOD__"},
    {2802, IsA<CQXFalseOperator>, "__OLOFOC__"},
    {2803, IsA<CQXPiOperator>, "__OLOPOD__"},
    {2804, IsA<CQXPhiOperator>, "__OLOPOC__"},
    {2805, IsA<CQXEulerOperator>, "__OLOEOF__"},
    {8010, IsA<CQXSquareOperator>, "__OLOSOG__"},
    {8020, IsA<CQXCubeOperator>, "__OLOCOK__"},
    {8030, IsA<CQXNumericConstantOperator>, "__OLONCO__"},
};

TEST(OperatorFactory, EachBuiltInIDGivesItsClassWithTheID)
{
    CQXOperatorFactory factory;
    EXPECT_STREQ(factory.GetObjectTag(), "__OLOOF__");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lOperatorID);
        std::unique_ptr<CQXOperator> pOperator(factory.GetOperator(c.lOperatorID));
        ASSERT_NE(pOperator, nullptr);
        EXPECT_TRUE(c.pfnIsClass(pOperator.get()));
        EXPECT_STREQ(pOperator->GetObjectTag(), c.pszTag);
        EXPECT_EQ(pOperator->GetOperatorID(), c.lOperatorID);
    }
}

// Each request makes a new object, so two IDs of one class stay apart.
TEST(OperatorFactory, SynonymsShareAClassButKeepTheirIDs)
{
    CQXOperatorFactory factory;
    std::unique_ptr<CQXOperator> pExplicit(factory.GetOperator(1301));
    std::unique_ptr<CQXOperator> pImplied(factory.GetOperator(1302));
    ASSERT_NE(pExplicit, nullptr);
    ASSERT_NE(pImplied, nullptr);
    EXPECT_NE(pExplicit.get(), pImplied.get());
    EXPECT_TRUE(IsA<CQXMultiplicationOperator>(pExplicit.get()));
    EXPECT_TRUE(IsA<CQXMultiplicationOperator>(pImplied.get()));
    EXPECT_EQ(pExplicit->GetOperatorID(), 1301);
    EXPECT_EQ(pImplied->GetOperatorID(), 1302);
}

// The member operator "." has no class, nor do 0, negative IDs, IDs between the
// bands and user IDs for a factory without a context, which has no records.
TEST(OperatorFactory, IDsWithoutAClassGiveNone)
{
    CQXOperatorFactory factory;
    for (long lOperatorID : {2702L, 0L, -1L, 9999L, 1100L, 8031L, 10000L, 10001L}) {
        SCOPED_TRACE(lOperatorID);
        EXPECT_EQ(factory.GetOperator(lOperatorID), nullptr);
    }
}

}  // namespace
