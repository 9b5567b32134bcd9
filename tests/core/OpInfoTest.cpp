// Operator records: defaults, tokens, parameters and deep copies that stay independent
// of their source; the token holder's text and tag.

#include "QXOpInfo.h"
#include "QXOperand.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Two host functions with different addresses, so a copy that swaps or drops the function pointer
// shows up as a wrong value.
long HostFunctionA(unsigned long long) { return 0; }
long HostFunctionB(unsigned long long) { return 1; }

struct SParameter { const char* pszName; EQXDataType eType; };

// Every field of a record, as a loader or an operator definition fills it.
struct SRecord {
    const char* pszToken;
    long lOperatorID, lFixType, lMinOperands, lMaxOperands;
    unsigned char ucPrecedingMask, ucFollowingMask;
    long lPrecedence;
    bool bRightAssociative, bUserDefined, bEnclose, bRecursive;
    // May be null in a record; the default record holds null here.
    QXHostFunction pfnHostFunction;
    EQXDataType eReturnType;
    std::vector<SParameter> vParameters;
    // May be null, as in the built-in operator below.
    const char* pszBody;
};

// A user operator with three parameters, and a built-in operator whose every field
// differs from it.
const SRecord kUserOperator = {
    "pow3", 10001, FIX_PREFIX, 3, 3, 0x35, 0x76, 621, true, true, false, true, &HostFunctionA, eQXTypeNumber,
    {{"first", eQXTypeComplex}, {"second", eQXTypeHeapString}, {"third", eQXTypeBoolean}},
    "@first@second!1401.2@third!1101.2;"};
// Differs from the user operator in every field, including one parameter instead of three and a
// null body, so copying either record over the other must replace each field.
const SRecord kBuiltInOperator = {
    "-", 1102, FIX_INFIX, 2, 6, 0xCA, 0x77, 612, false, false, true, false, &HostFunctionB, eQXTypeString,
    {{"x", eQXTypeAny}}, nullptr};

// The token is set first, then the public fields, then the parameters in order, then the body. An
// ASSERT inside a void helper returns only from the helper, so a failed step leaves the record
// partly filled while the calling test goes on.
void FillRecord(CQXOpInfo& info, const SRecord& record)
{
    ASSERT_TRUE(info.SetToken(record.pszToken));
    info.m_lOperatorID = record.lOperatorID;
    info.m_lFixType = record.lFixType;
    info.m_lMinOperands = record.lMinOperands;
    info.m_lMaxOperands = record.lMaxOperands;
    info.m_ucPrecedingMask = record.ucPrecedingMask;
    info.m_ucFollowingMask = record.ucFollowingMask;
    info.m_lPrecedence = record.lPrecedence;
    info.m_bRightAssociative = record.bRightAssociative;
    info.m_bUserDefined = record.bUserDefined;
    info.m_bEnclose = record.bEnclose;
    info.m_bRecursive = record.bRecursive;
    info.m_pfnHostFunction = record.pfnHostFunction;
    info.m_eReturnType = record.eReturnType;
    for (const SParameter& parameter : record.vParameters)
        ASSERT_TRUE(info.AddParameter(parameter.pszName, parameter.eType));
    ASSERT_TRUE(info.SetBody(record.pszBody));
}

// Compares every field, including the tag, the token length and each parameter's name and type.
void ExpectSameRecord(const CQXOpInfo& copy, const CQXOpInfo& source)
{
    EXPECT_STREQ(copy.GetObjectTag(), source.GetObjectTag());
    EXPECT_STREQ(copy.GetToken(), source.GetToken());
    EXPECT_EQ(copy.GetTokenLength(), source.GetTokenLength());
    EXPECT_EQ(copy.m_lOperatorID, source.m_lOperatorID);
    EXPECT_EQ(copy.m_lFixType, source.m_lFixType);
    EXPECT_EQ(copy.m_lMinOperands, source.m_lMinOperands);
    EXPECT_EQ(copy.m_lMaxOperands, source.m_lMaxOperands);
    EXPECT_EQ(copy.m_ucPrecedingMask, source.m_ucPrecedingMask);
    EXPECT_EQ(copy.m_ucFollowingMask, source.m_ucFollowingMask);
    EXPECT_EQ(copy.m_lPrecedence, source.m_lPrecedence);
    EXPECT_EQ(copy.m_bRightAssociative, source.m_bRightAssociative);
    EXPECT_EQ(copy.m_bUserDefined, source.m_bUserDefined);
    EXPECT_EQ(copy.m_bEnclose, source.m_bEnclose);
    EXPECT_EQ(copy.m_bRecursive, source.m_bRecursive);
    EXPECT_EQ(copy.m_pfnHostFunction, source.m_pfnHostFunction);
    EXPECT_EQ(copy.m_eReturnType, source.m_eReturnType);
    EXPECT_STREQ(copy.GetBody(), source.GetBody());
    ASSERT_EQ(copy.GetParameterCount(), source.GetParameterCount());
    EXPECT_EQ(copy.GetParameterNamesSize(), source.GetParameterNamesSize());
    for (long i = 0; i < source.GetParameterCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(copy.GetParameterName(i), source.GetParameterName(i));
        EXPECT_EQ(copy.GetParameterType(i), source.GetParameterType(i));
    }
    // The bound is inclusive, so the offset one past the last name is compared as well.
    for (long i = 0; i <= source.GetParameterCount(); ++i)
        EXPECT_EQ(copy.GetParameterNameOffset(i), source.GetParameterNameOffset(i));
}

// A default record has only an undefined return type set: the token, body and host function are
// null, and the fix type is 0. Parameter queries on an empty record give null, undefined and -1.
TEST(OpInfoDefaults, DefaultRecordHasNothingButAnUndefinedReturnType)
{
    CQXOpInfo info;
    EXPECT_STREQ(info.GetObjectTag(), "__OLOOI__");
    EXPECT_EQ(info.m_eReturnType, eQXTypeUndefined);
    EXPECT_EQ(info.m_lFixType, 0);
    EXPECT_EQ(info.GetToken(), nullptr);
    EXPECT_EQ(info.GetTokenLength(), 0);
    EXPECT_EQ(info.GetBody(), nullptr);
    EXPECT_EQ(info.m_pfnHostFunction, nullptr);
    EXPECT_EQ(info.GetParameterCount(), 0);
    EXPECT_EQ(info.GetParameterName(0), nullptr);
    EXPECT_EQ(info.GetParameterType(0), eQXTypeUndefined);
    EXPECT_EQ(info.GetParameterNameOffset(0), -1);
    EXPECT_FALSE(info.m_bUserDefined || info.m_bRecursive || info.m_bEnclose || info.m_bRightAssociative);
}

// The counted constructor copies at most lLength bytes and stops at the terminator, so "sin" with
// length 10 gives 3. A zero length or null bytes leave the token null rather than empty.
TEST(OpInfoToken, TokenCopiesTakeNoMoreThanTheTextHolds)
{
    struct Case { const char* pszName; const char* pszBytes; long lLength; const char* pszToken; long lExpected; };
    const Case kCases[] = {
        {"prefix", "++x", 2, "++", 2},
        {"length past the terminator", "sin", 10, "sin", 3},
        {"zero length", "abc", 0, nullptr, 0},
        {"null bytes", nullptr, 3, nullptr, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CQXOpInfo info(c.pszBytes, c.lLength);
        EXPECT_STREQ(info.GetToken(), c.pszToken);
        EXPECT_EQ(info.GetTokenLength(), c.lExpected);
        EXPECT_EQ(info.m_eReturnType, eQXTypeUndefined);
    }
    // The single-argument form takes the whole text.
    CQXOpInfo whole("max");
    EXPECT_STREQ(whole.GetToken(), "max");
    EXPECT_EQ(whole.GetTokenLength(), 3);
}

// Names are stored back to back, each with its terminator. "first" takes 6 bytes, so "second"
// starts at 6. "second" takes 7, so "third" starts at 13. The nameless parameter starts at 19 as
// an empty string of 1 byte, ending at 20, which equals GetParameterNamesSize. An offset exists
// one past the last parameter; beyond that the call returns -1.
TEST(OpInfoParameters, NamesFollowOneAnotherWithAnOffsetPastTheLast)
{
    CQXOpInfo info;
    FillRecord(info, kUserOperator);
    // A null name is stored as an empty string that still takes one byte.
    ASSERT_TRUE(info.AddParameter(nullptr, eQXTypeAny));  // a callback parameter without a name
    EXPECT_EQ(info.GetParameterCount(), 4);
    const long kOffsets[] = {0, 6, 13, 19, 20};  // "first", "second", "third", "" and the end
    for (long i = 0; i <= 4; ++i)
        EXPECT_EQ(info.GetParameterNameOffset(i), kOffsets[i]) << i;
    EXPECT_EQ(info.GetParameterNamesSize(), 20);
    EXPECT_STREQ(info.GetParameterName(1), "second");
    EXPECT_STREQ(info.GetParameterName(3), "");
    EXPECT_EQ(info.GetParameterType(2), eQXTypeBoolean);
    // Index 4 has an offset, the end, but no name, so the name lookup gives null.
    EXPECT_EQ(info.GetParameterName(4), nullptr);
    EXPECT_EQ(info.GetParameterName(-1), nullptr);
    EXPECT_EQ(info.GetParameterType(4), eQXTypeUndefined);
    EXPECT_EQ(info.GetParameterNameOffset(5), -1);
}

TEST(OpInfoCopy, CopyCarriesEveryField)
{
    // Two sources that differ in every field, each copied over a record holding the
    // other, so a field the copy forgets or mixes up keeps a wrong value.
    CQXOpInfo user, builtIn;
    FillRecord(user, kUserOperator);
    FillRecord(builtIn, kBuiltInOperator);
    const std::pair<const CQXOpInfo*, const CQXOpInfo*> kCopies[] = {{&user, &builtIn}, {&builtIn, &user}};
    for (const auto& [pSource, pOther] : kCopies) {
        SCOPED_TRACE(pSource->GetToken());
        CQXOpInfo target;
        // The first copy loads the other record, which has a different parameter count. The second
        // copy must therefore also shed or add parameters to match the source.
        ASSERT_TRUE(target.CopyFrom(*pOther));
        ASSERT_TRUE(target.CopyFrom(*pSource));
        ExpectSameRecord(target, *pSource);
    }
}

TEST(OpInfoCopy, CopyKeepsTheOffsetPastTheLastName)
{
    CQXOpInfo source;
    FillRecord(source, kUserOperator);
    CQXOpInfo copy;
    copy = source;
    // Assignment carries the offset table through its end entry: three names end at 19, which
    // equals the names size.
    EXPECT_EQ(copy.GetParameterNameOffset(3), 19);
    EXPECT_EQ(copy.GetParameterNameOffset(3), copy.GetParameterNamesSize());
    // The copy's offsets are its own: a parameter added to it starts where the last
    // name ended.
    ASSERT_TRUE(copy.AddParameter("fourth", eQXTypeNumber));
    EXPECT_STREQ(copy.GetParameterName(3), "fourth");
    // "fourth" takes 6 characters plus a terminator from 19, so the next offset is 26, while the
    // source still ends at 19.
    EXPECT_EQ(copy.GetParameterNameOffset(4), 26);
    EXPECT_EQ(source.GetParameterNameOffset(3), 19);
}

// The differing pointers show the copy holds its own token, body and name buffers. The source is
// then changed and destroyed, and every read of the copy afterwards must still give the original
// values.
TEST(OpInfoCopy, CopyStaysIndependentOfItsSource)
{
    auto pSource = std::make_unique<CQXOpInfo>();
    FillRecord(*pSource, kUserOperator);
    CQXOpInfo copy;
    copy = *pSource;
    EXPECT_NE(copy.GetToken(), pSource->GetToken());
    EXPECT_NE(copy.GetBody(), pSource->GetBody());
    EXPECT_NE(copy.GetParameterName(0), pSource->GetParameterName(0));

    ASSERT_TRUE(pSource->SetToken("other"));
    ASSERT_TRUE(pSource->SetBody("@x;"));
    ASSERT_TRUE(pSource->AddParameter("fourth", eQXTypeNumber));
    pSource.reset();

    EXPECT_STREQ(copy.GetToken(), "pow3");
    EXPECT_STREQ(copy.GetBody(), "@first@second!1401.2@third!1101.2;");
    ASSERT_EQ(copy.GetParameterCount(), 3);
    const char* const kNames[] = {"first", "second", "third"};
    const EQXDataType kTypes[] = {eQXTypeComplex, eQXTypeHeapString, eQXTypeBoolean};
    for (long i = 0; i < 3; ++i) {
        EXPECT_STREQ(copy.GetParameterName(i), kNames[i]);
        EXPECT_EQ(copy.GetParameterType(i), kTypes[i]);
    }
}

// The reverse direction: the copy is changed and then destroyed. The source is checked against a
// freshly filled record, not against itself, so any change reaching it shows.
TEST(OpInfoCopy, ChangingTheCopyLeavesTheSourceIntact)
{
    CQXOpInfo source;
    FillRecord(source, kUserOperator);
    auto pCopy = std::make_unique<CQXOpInfo>();
    *pCopy = source;
    // A null body is accepted and reported as success.
    ASSERT_TRUE(pCopy->SetBody(nullptr));
    ASSERT_TRUE(pCopy->SetToken("x"));
    pCopy->m_lPrecedence = 1;
    pCopy.reset();

    CQXOpInfo expected;
    FillRecord(expected, kUserOperator);
    ExpectSameRecord(source, expected);
}

// Assigning a default record must empty the target, leaving a null token and body and -1 offsets,
// rather than keep the target's earlier contents.
TEST(OpInfoCopy, AllZeroRecordEmptiesTheTarget)
{
    CQXOpInfo target;
    FillRecord(target, kUserOperator);
    const CQXOpInfo zero;
    target = zero;
    ExpectSameRecord(target, zero);
    EXPECT_EQ(target.GetToken(), nullptr);
    EXPECT_EQ(target.GetBody(), nullptr);
    EXPECT_EQ(target.GetParameterNameOffset(0), -1);
}

// Self-assignment through a const reference. The result is compared with a freshly filled record,
// so an assignment that released its own buffers before reading them would fail here.
TEST(OpInfoCopy, SelfAssignmentKeepsTheRecord)
{
    CQXOpInfo info;
    FillRecord(info, kUserOperator);
    const CQXOpInfo& self = info;
    info = self;
    CQXOpInfo expected;
    FillRecord(expected, kUserOperator);
    ExpectSameRecord(info, expected);
}

// Each constructor leaves the token ID at kNoTokenID and sets the tag "__OLOOND__". An empty
// holder's text is the empty string, not null. A count of 2 keeps "ab", and a count of 50 stops at
// the terminator, giving length 3.
TEST(OperandHolder, NewHoldersHaveNoTokenID)
{
    CQXOperand empty, text("abc"), counted("abc", 2);
    for (const CQXOperand* pHolder : {&empty, &text, &counted}) {
        EXPECT_EQ(pHolder->GetTokenID(), CQXOperand::kNoTokenID);
        EXPECT_STREQ(pHolder->GetObjectTag(), "__OLOOND__");
    }
    EXPECT_STREQ(empty.GetText(), "");
    EXPECT_STREQ(counted.GetText(), "ab");
    EXPECT_EQ(counted.GetLength(), 2);
    CQXOperand past("abc", 50);
    EXPECT_EQ(past.GetLength(), 3);
}

// Assigning non-null text replaces the text but keeps token ID 613. Assigning null empties the
// text and also resets the ID.
TEST(OperandHolder, NullTextResetsTheTagAndATextKeepsIt)
{
    CQXOperand holder("a+b");
    holder.SetTokenID(613);
    holder = "(a+b)";
    EXPECT_STREQ(holder.GetText(), "(a+b)");
    EXPECT_EQ(holder.GetTokenID(), 613);
    holder = static_cast<const char*>(nullptr);
    EXPECT_STREQ(holder.GetText(), "");
    EXPECT_EQ(holder.GetLength(), 0);
    EXPECT_EQ(holder.GetTokenID(), CQXOperand::kNoTokenID);
}

// Copy assignment takes its own copy of the text, so changing the source later does not reach the
// target. Copying from an empty holder resets the target's ID to kNoTokenID, even though that
// holder's ID was set to 5.
TEST(OperandHolder, CopyTakesTextAndTagOrEmptiesFromAnEmptyHolder)
{
    CQXOperand source("2*x");
    source.SetTokenID(613);
    CQXOperand target("old");
    target = source;
    source = "changed";
    EXPECT_STREQ(target.GetText(), "2*x");
    EXPECT_EQ(target.GetLength(), 3);
    EXPECT_EQ(target.GetTokenID(), 613);

    CQXOperand empty;
    empty.SetTokenID(5);
    target = empty;
    EXPECT_STREQ(target.GetText(), "");
    EXPECT_EQ(target.GetTokenID(), CQXOperand::kNoTokenID);
}

}  // namespace
