// Symbol tables: lookups by name and serial through the parent tables, hidden
// symbols, long names, deletes and the objects the table owns.

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXSymbolTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

CQXDatum* NewNumber(const char* pszName, double dValue)
{
    auto* pDatum = new CQXDatum();
    pDatum->SetDatumName(pszName);
    pDatum->SetDatumType(eQXTypeNumber);
    pDatum->SetValue(0, &dValue);
    return pDatum;
}

double NumberOf(CQXObject* pObject)
{
    auto* pDatum = dynamic_cast<CQXDatum*>(pObject);
    return pDatum ? *static_cast<const double*>(pDatum->GetValue()) : -1.0;
}

// A context's table whose parent is the cosmic table.
class SymbolTableTest : public ::testing::Test {
protected:
    SymbolTableTest() { m_context.SetParentObject(&m_cosmic); }

    CQXSymbolTable m_cosmic;
    CQXSymbolTable m_context;
};

TEST_F(SymbolTableTest, LookupGoesOnThroughTheParentTable)
{
    m_cosmic.AddSymbol(NewNumber("shared", 1.0));
    m_cosmic.AddSymbol(NewNumber("cosmic", 2.0));
    m_context.AddSymbol(NewNumber("shared", 3.0));

    struct Case { const char* pszName; bool bLocalOnly; double dExpected; };
    const Case kCases[] = {
        {"shared", false, 3.0},  // the context's own table decides first
        {"shared", true, 3.0},
        {"cosmic", false, 2.0},
        {"cosmic", true, -1.0},  // only in the parent
        {"none", false, -1.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pszName << (c.bLocalOnly ? " local" : ""));
        EXPECT_EQ(NumberOf(m_context.GetSymbol(c.pszName, c.bLocalOnly)), c.dExpected);
        EXPECT_EQ(m_context.IsSymbol(c.pszName, c.bLocalOnly), c.dExpected >= 0.0);
        EXPECT_EQ(m_context.GetSymbolType(c.pszName, c.bLocalOnly), c.dExpected >= 0.0 ? eQXTypeNumber : eQXTypeUndefined);
    }
    EXPECT_EQ(NumberOf(m_cosmic.GetSymbol("shared", false)), 1.0);
}

// The lookup for readers that share the tables answers as GetSymbol does, once the
// tables' indexes are sorted; before that it says so and finds nothing.
TEST_F(SymbolTableTest, APeekAnswersAsTheLookupOnceTheIndexesAreSorted)
{
    m_cosmic.AddSymbol(NewNumber("shared", 1.0));
    m_cosmic.AddSymbol(NewNumber("cosmic", 2.0));
    m_context.AddSymbol(NewNumber("shared", 3.0));
    CQXDatum* pHidden = NewNumber("hidden", 4.0);
    pHidden->DeleteOnRefCountZero(true);
    m_context.AddSymbol(pHidden);
    m_cosmic.AddSymbol(NewNumber("hidden", 5.0));

    bool bStale = false;
    EXPECT_EQ(m_context.PeekSymbol("shared", false, &bStale), nullptr);
    EXPECT_TRUE(bStale) << "never sorted";
    m_context.GetSymbol("shared", true);
    EXPECT_EQ(m_context.PeekSymbol("cosmic", false, &bStale), nullptr);
    EXPECT_TRUE(bStale) << "the parent's index is not sorted yet";
    m_cosmic.GetSymbol("cosmic", true);

    const std::string strTooLong(CQXSymbolTable::kMaxSymbolNameLength + 1, 'n');
    const char* const kNames[] = {"shared", "cosmic", "hidden", "none", "", strTooLong.c_str(), nullptr};
    for (const char* pszName : kNames) {
        for (bool bLocalOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << (pszName ? pszName : "(null)") << (bLocalOnly ? " local" : ""));
            EXPECT_EQ(m_context.PeekSymbol(pszName, bLocalOnly, &bStale), m_context.GetSymbol(pszName, bLocalOnly));
            EXPECT_FALSE(bStale);
        }
    }
    EXPECT_EQ(NumberOf(m_context.PeekSymbol("shared", false, &bStale)), 3.0);
}

// A table's rows as the test added them, oldest first: the name, the value (unique,
// so that it tells the object) and whether the object is hidden.
struct SModelRow {
    std::string strName;
    double dValue;
    bool bHidden;
};

// The first row of the name, or null.
const SModelRow* FirstModelRow(const std::vector<SModelRow>& vRows, const std::string& strName)
{
    for (const SModelRow& row : vRows)
        if (row.strName == strName)
            return &row;
    return nullptr;
}

// The value a lookup must find: the first table of the chain that has the name
// decides, and a hidden object there finds nothing; -1 for nothing.
double ExpectedValue(const std::vector<SModelRow>& vContext, const std::vector<SModelRow>& vCosmic,
                     const std::string& strName, bool bLocalOnly)
{
    const SModelRow* pRow = FirstModelRow(vContext, strName);
    if (!pRow && !bLocalOnly)
        pRow = FirstModelRow(vCosmic, strName);
    return pRow && !pRow->bHidden ? pRow->dValue : -1.0;
}

// Rows come and go in both tables between lookups, so that the indexes go stale
// again and again: a peek that answers answers as the lookup that sorts, and after
// that lookup it always answers.
TEST_F(SymbolTableTest, APeekFollowsEveryRowAddedAndRemoved)
{
    const std::vector<std::string> vNames = {"a", "b", "twin", "x1", "x2", "long_name_" + std::string(40, 'z')};
    std::vector<SModelRow> vRows[2];  // the context's, the cosmic table's
    CQXSymbolTable* apTables[2] = {&m_context, &m_cosmic};
    std::mt19937 generator(29);
    double dNextValue = 1.0;
    for (int nStep = 0; nStep < 600; ++nStep) {
        int nTable = static_cast<int>(generator() % 2);
        const std::string& strName = vNames[generator() % vNames.size()];
        const SModelRow* pFirst = FirstModelRow(vRows[nTable], strName);
        if (generator() % 5 < 3 || !pFirst) {
            CQXDatum* pDatum = NewNumber(strName.c_str(), dNextValue);
            bool bHidden = generator() % 6 == 0;
            pDatum->DeleteOnRefCountZero(bHidden);
            ASSERT_EQ(apTables[nTable]->AddSymbol(pDatum), 0);
            vRows[nTable].push_back({strName, dNextValue++, bHidden});
        } else if (pFirst->bHidden) {
            ASSERT_EQ(apTables[nTable]->DeleteSymbol(strName.c_str(), true), kErrorObjectNotFound);
        } else {
            ASSERT_EQ(apTables[nTable]->DeleteSymbol(strName.c_str(), true), 0);
            vRows[nTable].erase(vRows[nTable].begin() + (pFirst - vRows[nTable].data()));
        }

        for (const std::string& strLooked : vNames) {
            for (bool bLocalOnly : {false, true}) {
                SCOPED_TRACE(testing::Message() << "step " << nStep << " " << strLooked << (bLocalOnly ? " local" : ""));
                bool bStale = false;
                CQXObject* pPeeked = m_context.PeekSymbol(strLooked.c_str(), bLocalOnly, &bStale);
                CQXObject* pFound = m_context.GetSymbol(strLooked.c_str(), bLocalOnly);
                EXPECT_EQ(NumberOf(pFound), ExpectedValue(vRows[0], vRows[1], strLooked, bLocalOnly));
                if (bStale)
                    EXPECT_EQ(pPeeked, nullptr);
                else
                    EXPECT_EQ(pPeeked, pFound);
                EXPECT_EQ(m_context.PeekSymbol(strLooked.c_str(), bLocalOnly, &bStale), pFound);
                EXPECT_FALSE(bStale) << "the lookup sorted what the peek reads";
            }
        }
    }
}

TEST_F(SymbolTableTest, SerialLookupGoesOnThroughTheParentTable)
{
    CQXDatum* pCosmic = NewNumber("c", 1.0);
    CQXDatum* pLocal = NewNumber("l", 2.0);
    m_cosmic.AddSymbol(pCosmic);
    m_context.AddSymbol(pLocal);
    EXPECT_EQ(m_context.GetSymbol(pCosmic->GetSerialNumber(), false), pCosmic);
    EXPECT_EQ(m_context.GetSymbol(pCosmic->GetSerialNumber(), true), nullptr);
    EXPECT_EQ(m_context.GetSymbol(pLocal->GetSerialNumber(), true), pLocal);
    EXPECT_TRUE(m_context.IsSymbol(pCosmic->GetSerialNumber(), false));
    EXPECT_EQ(m_context.GetSymbolType(pLocal->GetSerialNumber(), false), eQXTypeNumber);
    EXPECT_EQ(m_context.GetSymbol(CQXObject::GetNextSerialNumber() + 100, false), nullptr);
}

TEST_F(SymbolTableTest, ChainRunsThroughEveryAncestor)
{
    CQXSymbolTable inner;
    inner.SetParentObject(&m_context);
    m_cosmic.AddSymbol(NewNumber("deep", 7.0));
    EXPECT_EQ(NumberOf(inner.GetSymbol("deep", false)), 7.0);

    // A parent that is no symbol table ends the chain.
    CQXLinkedObject other;
    m_cosmic.SetParentObject(&other);
    EXPECT_EQ(NumberOf(inner.GetSymbol("deep", false)), 7.0);
    EXPECT_EQ(inner.GetSymbol("missing", false), nullptr);
    m_cosmic.SetParentObject(nullptr);
}

TEST_F(SymbolTableTest, NamesAreCaseSensitive)
{
    m_context.AddSymbol(NewNumber("Alpha", 1.0));
    m_context.AddSymbol(NewNumber("alpha", 2.0));
    EXPECT_EQ(NumberOf(m_context.GetSymbol("Alpha", true)), 1.0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("alpha", true)), 2.0);
    EXPECT_EQ(m_context.GetSymbol("ALPHA", true), nullptr);
}

TEST_F(SymbolTableTest, HiddenSymbolsAreAbsentButStillCount)
{
    m_cosmic.AddSymbol(NewNumber("x", 1.0));
    CQXDatum* pHidden = NewNumber("x", 2.0);
    pHidden->DeleteOnRefCountZero(true);
    m_context.AddSymbol(pHidden);
    EXPECT_EQ(m_context.GetSymbol("x", false), nullptr);  // not looked past
    EXPECT_EQ(m_context.GetSymbol(pHidden->GetSerialNumber(), false), nullptr);
    EXPECT_TRUE(m_context.IsSymbol("x", true));
    EXPECT_EQ(m_context.GetSymbolType("x", false), eQXTypeUndefined);
    EXPECT_EQ(m_context.DeleteSymbol("x", true), kErrorObjectNotFound);
    EXPECT_EQ(m_context.GetSymbolCount(), 1);
}

TEST_F(SymbolTableTest, ALongNameIsFoundBySerialOnly)
{
    const std::string str128(128, 'n');
    const std::string str129(129, 'n');
    CQXDatum* pLongest = NewNumber(str128.c_str(), 1.0);
    CQXDatum* pTooLong = NewNumber(str129.c_str(), 2.0);
    EXPECT_EQ(m_context.AddSymbol(pLongest), 0);
    EXPECT_EQ(m_context.AddSymbol(pTooLong), 0);
    EXPECT_EQ(m_context.GetSymbol(str128.c_str(), true), pLongest);
    EXPECT_EQ(m_context.GetSymbol(str129.c_str(), true), nullptr);
    EXPECT_FALSE(m_context.IsSymbol(str129.c_str(), true));
    EXPECT_EQ(m_context.GetSymbol(pTooLong->GetSerialNumber(), true), pTooLong);
    // Its name cell stayed empty, and the empty name finds nothing.
    EXPECT_EQ(m_context.GetSymbol("", true), nullptr);
    EXPECT_FALSE(m_context.IsSymbol("", true));
    EXPECT_EQ(m_context.DeleteSymbol("", false), kErrorObjectNotFound);
    EXPECT_EQ(m_context.GetSymbol(static_cast<const char*>(nullptr), true), nullptr);
}

TEST_F(SymbolTableTest, DeleteIsRefusedWhileReferenced)
{
    CQXDatum* pUsed = NewNumber("used", 1.0);
    m_context.AddSymbol(pUsed);
    pUsed->ReserveRef();
    EXPECT_EQ(m_context.DeleteSymbol("used", true), kErrorVariableInUse);
    EXPECT_EQ(m_context.GetSymbol("used", true), pUsed);
    EXPECT_EQ(m_context.DeleteSymbol(pUsed->GetSerialNumber(), true), kErrorVariableInUse);
    pUsed->ReleaseRef();
    EXPECT_EQ(m_context.DeleteSymbol("used", true), 0);
    EXPECT_EQ(m_context.GetSymbol("used", true), nullptr);
    EXPECT_EQ(m_context.GetSymbolCount(), 0);
}

TEST_F(SymbolTableTest, DeleteLooksInThisTableOnly)
{
    m_cosmic.AddSymbol(NewNumber("cosmic", 1.0));
    EXPECT_EQ(m_context.DeleteSymbol("cosmic", true), kErrorObjectNotFound);
    EXPECT_TRUE(m_context.IsSymbol("cosmic", false));

    // Deleting without the object hands it back to the caller.
    CQXDatum* pKept = NewNumber("kept", 2.0);
    m_context.AddSymbol(pKept);
    EXPECT_EQ(m_context.DeleteSymbol(pKept->GetSerialNumber(), false), 0);
    EXPECT_FALSE(m_context.IsSymbol("kept", true));
    EXPECT_EQ(NumberOf(pKept), 2.0);
    delete pKept;
}

TEST_F(SymbolTableTest, TheEarliestOfEqualNamesWins)
{
    m_context.AddSymbol(NewNumber("twin", 1.0));
    m_context.AddSymbol(NewNumber("other", 9.0));
    m_context.AddSymbol(NewNumber("twin", 2.0));
    EXPECT_EQ(NumberOf(m_context.GetSymbol("twin", true)), 1.0);
    EXPECT_EQ(m_context.DeleteSymbol("twin", true), 0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("twin", true)), 2.0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("other", true)), 9.0);
}

TEST_F(SymbolTableTest, AddVariableSymbolRefusesANameInUse)
{
    m_cosmic.AddSymbol(NewNumber("taken", 1.0));
    double dValue = 4.5;
    EXPECT_EQ(m_context.AddVariableSymbol("taken", eQXTypeNumber, &dValue), kErrorAlreadyExists);
    EXPECT_EQ(m_context.AddVariableSymbol("fresh", eQXTypeNumber, &dValue), 0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("fresh", true)), 4.5);
    EXPECT_EQ(m_context.AddVariableSymbol("text", eQXTypeString, "abc"), 0);
    EXPECT_EQ(m_context.GetSymbolType("text", true), eQXTypeString);
    EXPECT_EQ(m_context.AddVariableSymbol("fresh", eQXTypeNumber, nullptr), kErrorAlreadyExists);
}

TEST_F(SymbolTableTest, AddConstantSymbolAddsAValueNoAssignmentMayChange)
{
    m_cosmic.AddSymbol(NewNumber("taken", 1.0));
    double dValue = 2.5;
    EXPECT_EQ(m_context.AddConstantSymbol("taken", eQXTypeNumber, &dValue), kErrorAlreadyExists);
    ASSERT_EQ(m_context.AddConstantSymbol("limit", eQXTypeNumber, &dValue), 0);
    auto* pConstant = dynamic_cast<CQXDatum*>(m_context.GetSymbol("limit", true));
    ASSERT_NE(pConstant, nullptr);
    EXPECT_TRUE(pConstant->IsConstant());
    EXPECT_EQ(NumberOf(pConstant), 2.5);
    ASSERT_EQ(m_context.AddVariableSymbol("free", eQXTypeNumber, &dValue), 0);
    EXPECT_FALSE(dynamic_cast<CQXDatum*>(m_context.GetSymbol("free", true))->IsConstant());
}

TEST(SymbolTableOwnership, DestroyingTheTableDeletesItsObjects)
{
    long lLive = CQXObject::GetLiveObjectCount();
    {
        CQXSymbolTable table;
        for (int i = 0; i < 20; ++i)
            table.AddSymbol(NewNumber(("v" + std::to_string(i)).c_str(), i));
        EXPECT_NE(table.GetSymbol("v7", true), nullptr);  // the name index is current
        EXPECT_EQ(table.AddSymbol(nullptr), 0);
        EXPECT_EQ(table.GetSymbolCount(), 20);
    }
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLive);
}

TEST(SymbolTableOwnership, ObjectsOtherThanValuesHaveNoType)
{
    CQXSymbolTable table;
    auto* pObject = new CQXLinkedObject();
    pObject->SetObjectName("3060");
    table.AddSymbol(pObject);
    EXPECT_EQ(table.GetSymbol("3060", true), pObject);
    EXPECT_EQ(table.GetSymbolType("3060", true), eQXTypeUndefined);
    EXPECT_STREQ(table.GetObjectTag(), "__OLOST__");
}

}  // namespace
