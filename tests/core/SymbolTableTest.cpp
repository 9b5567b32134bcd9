// Symbol tables: lookups by name and serial through the parent tables, hidden
// symbols, long names, deletes and the objects the table owns.

#include "QXDatum.h"
#include "QXErrorID.h"
#include "QXSymbolTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a heap datum with the given name, number type and value at element 0. The caller hands it
// to a table through AddSymbol, and the ownership test shows the table's destructor freeing such
// objects, so tests do not delete what they add.
CQXDatum* NewNumber(const char* pszName, double dValue)
{
    auto* pDatum = new CQXDatum();
    pDatum->SetDatumName(pszName);
    pDatum->SetDatumType(eQXTypeNumber);
    pDatum->SetValue(0, &dValue);
    return pDatum;
}

// Gives -1.0 for a null result and for any object that is not a CQXDatum. Every value the tests
// store is positive, so -1.0 serves in the case tables as "found nothing".
double NumberOf(CQXObject* pObject)
{
    auto* pDatum = dynamic_cast<CQXDatum*>(pObject);
    return pDatum ? *static_cast<const double*>(pDatum->GetValue()) : -1.0;
}

// A context's table whose parent is the cosmic table.
class SymbolTableTest : public ::testing::Test {
protected:
    // With m_cosmic as parent, a lookup that is not local-only goes on into m_cosmic after
    // m_context.
    SymbolTableTest() { m_context.SetParentObject(&m_cosmic); }

    // Declared before m_context, so it is built first and destroyed last, and the child never
    // points at a destroyed parent.
    CQXSymbolTable m_cosmic;
    CQXSymbolTable m_context;
};

TEST_F(SymbolTableTest, LookupGoesOnThroughTheParentTable)
{
    m_cosmic.AddSymbol(NewNumber("shared", 1.0));
    m_cosmic.AddSymbol(NewNumber("cosmic", 2.0));
    m_context.AddSymbol(NewNumber("shared", 3.0));

    // A dExpected of -1.0 means no value is found. IsSymbol and GetSymbolType are checked against
    // the same field, so all three lookups must agree for each name.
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
        // For a visible datum, the name test and the type follow the value lookup: found gives
        // true and eQXTypeNumber, missing gives false and eQXTypeUndefined.
        EXPECT_EQ(m_context.IsSymbol(c.pszName, c.bLocalOnly), c.dExpected >= 0.0);
        EXPECT_EQ(m_context.GetSymbolType(c.pszName, c.bLocalOnly), c.dExpected >= 0.0 ? eQXTypeNumber : eQXTypeUndefined);
    }
    // The parent still answers with its own row (1.0), so the child's "shared" hides the parent's
    // row without replacing it.
    EXPECT_EQ(NumberOf(m_cosmic.GetSymbol("shared", false)), 1.0);
}

// One search answers both questions: the value GetSymbol finds and whether IsSymbol
// holds; a hidden object, or one that is no value, is named but found as nothing.
TEST_F(SymbolTableTest, ALookUpAnswersAsGetSymbolAndIsSymbolTogether)
{
    m_cosmic.AddSymbol(NewNumber("shared", 1.0));
    m_cosmic.AddSymbol(NewNumber("cosmic", 2.0));
    m_context.AddSymbol(NewNumber("shared", 3.0));
    // DeleteOnRefCountZero(true) is the mark these tests call hidden. The name is still taken in
    // the context, so the cosmic "hidden" (5.0) is never reached.
    CQXDatum* pHidden = NewNumber("hidden", 4.0);
    pHidden->DeleteOnRefCountZero(true);
    m_context.AddSymbol(pHidden);
    m_cosmic.AddSymbol(NewNumber("hidden", 5.0));
    // A named object that is not a datum. It takes the name "novalue" in the context, so the
    // lookup names it, finds no value and stops before the cosmic 6.0.
    auto* pNoValue = new CQXLinkedObject();
    pNoValue->SetObjectName("novalue");
    m_context.AddSymbol(pNoValue);
    m_cosmic.AddSymbol(NewNumber("novalue", 6.0));

    struct Case { const char* pszName; bool bLocalOnly; double dExpected; bool bNamed; };
    // One character over kMaxSymbolNameLength, so no stored name can equal it.
    const std::string strTooLong(CQXSymbolTable::kMaxSymbolNameLength + 1, 'n');
    const Case kCases[] = {
        {"shared", false, 3.0, true},
        {"cosmic", false, 2.0, true},
        {"cosmic", true, -1.0, false},
        {"hidden", false, -1.0, true},  // not looked past into the cosmic table
        {"novalue", false, -1.0, true},
        {"none", false, -1.0, false},
        {"", false, -1.0, false},
        {strTooLong.c_str(), false, -1.0, false},
        {nullptr, false, -1.0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.pszName ? c.pszName : "(null)") << (c.bLocalOnly ? " local" : ""));
        // The flag starts opposite to the expected answer, so a LookUpValue that never wrote it
        // would fail the next check.
        bool bNamed = !c.bNamed;
        CQXDatum* pFound = m_context.LookUpValue(c.pszName, c.bLocalOnly, &bNamed);
        EXPECT_EQ(NumberOf(pFound), c.dExpected);
        EXPECT_EQ(bNamed, c.bNamed);
        // A null flag pointer must be accepted and must give the same object as the call that
        // reports the flag.
        EXPECT_EQ(m_context.LookUpValue(c.pszName, c.bLocalOnly, nullptr), pFound);
        EXPECT_EQ(NumberOf(m_context.GetSymbol(c.pszName, c.bLocalOnly)), c.dExpected);
        EXPECT_EQ(m_context.IsSymbol(c.pszName, c.bLocalOnly), c.bNamed);
    }
}

// A table's rows as the test added them, oldest first: the name and the object,
// whose hidden mark the test may change later.
struct SModelRow {
    std::string strName;
    // Owned by the table, not by the model. The model reads the hidden mark through this pointer
    // at check time, so a later toggle is seen.
    CQXDatum* pDatum;
};

// The first row of the name, or null; a name too long to be stored has none.
const SModelRow* FirstModelRow(const std::vector<SModelRow>& vRows, const std::string& strName)
{
    // Mirrors the table's rule: a name of exactly kMaxSymbolNameLength characters can match, and
    // one more character always gives null.
    if (strName.size() > static_cast<std::size_t>(CQXSymbolTable::kMaxSymbolNameLength))
        return nullptr;
    // Scans in insertion order, so the earliest row of the name is returned, as the table's lookup
    // must do.
    for (const SModelRow& row : vRows)
        if (row.strName == strName)
            return &row;
    return nullptr;
}

// Rows come and go, by name and by serial, in a chain of three tables, between
// lookups: names repeat, objects are hidden and shown again, and one name is too
// long to be found. Every lookup by name, from every table of the chain, answers as
// the model does: the first table of the chain that has the name decides, its
// earliest row of the name wins, and a hidden object there finds nothing. The
// table's own rows, found by serial, stay as the model has them.
TEST_F(SymbolTableTest, LookupsByNameFollowEveryRowAddedAndRemoved)
{
    // Adds a third level, giving the chain inner, then m_context, then m_cosmic.
    CQXSymbolTable inner;
    inner.SetParentObject(&m_context);
    // Index 0 is innermost. The model walks upward from the starting index to 2, as the table
    // walks to its parents.
    CQXSymbolTable* apTables[3] = {&inner, &m_context, &m_cosmic};  // each enclosed by the next
    std::vector<SModelRow> vRows[3];
    // Both long names are built near kMaxSymbolNameLength: one just fits and one is one character
    // over. Names repeat because each step picks one at random.
    const std::vector<std::string> vNames = {"a", "b", "twin", "x1", "x2",
                                             std::string(CQXSymbolTable::kMaxSymbolNameLength, 'l'),
                                             std::string(CQXSymbolTable::kMaxSymbolNameLength + 1, 'l')};
    // The fixed seed makes the 900 steps the same on every run, so a failing step number can be
    // replayed.
    std::mt19937 generator(29);
    double dNextValue = 1.0;
    for (int nStep = 0; nStep < 900; ++nStep) {
        SCOPED_TRACE(testing::Message() << "step " << nStep);
        int nTable = static_cast<int>(generator() % 3);
        std::vector<SModelRow>& vTableRows = vRows[nTable];
        CQXSymbolTable* pTable = apTables[nTable];
        const std::string& strName = vNames[generator() % vNames.size()];
        const SModelRow* pFirst = FirstModelRow(vTableRows, strName);
        // Of the ten actions, 0 to 4 add a row, 5 and 6 delete by name, 7 and 8 delete by serial,
        // and 9 toggles the hidden mark. An empty table always adds, since the others need a row.
        unsigned uAction = generator() % 10;
        if (uAction < 5 || vTableRows.empty()) {
            CQXDatum* pDatum = NewNumber(strName.c_str(), dNextValue++);
            // About one new row in six starts hidden.
            pDatum->DeleteOnRefCountZero(generator() % 6 == 0);
            // AddSymbol answers 0 even for the name over the limit. Such a row is stored and
            // counted, but its name never finds it.
            ASSERT_EQ(pTable->AddSymbol(pDatum), 0);
            vTableRows.push_back({strName, pDatum});
        } else if (uAction < 7) {
            // A delete by name aims at the first row of the name. When that row is missing or
            // hidden the table refuses, and it does not go on to a later visible twin, so the
            // model keeps all its rows.
            long lExpected = !pFirst || pFirst->pDatum->IsDeleteOnRefCountZero() ? kErrorObjectNotFound : 0;
            ASSERT_EQ(pTable->DeleteSymbol(strName.c_str(), true), lExpected);
            if (lExpected == 0)
                vTableRows.erase(vTableRows.begin() + (pFirst - vTableRows.data()));
        } else if (uAction < 9) {
            std::size_t uRow = generator() % vTableRows.size();
            CQXDatum* pDatum = vTableRows[uRow].pDatum;
            // A hidden row is refused by serial as well as by name.
            long lExpected = pDatum->IsDeleteOnRefCountZero() ? kErrorObjectNotFound : 0;
            ASSERT_EQ(pTable->DeleteSymbol(pDatum->GetSerialNumber(), true), lExpected);
            if (lExpected == 0)
                vTableRows.erase(vTableRows.begin() + static_cast<std::ptrdiff_t>(uRow));
        } else {
            CQXDatum* pDatum = vTableRows[generator() % vTableRows.size()].pDatum;
            // The mark is flipped on the object alone, without telling the table, and lookups must
            // follow the current mark.
            pDatum->DeleteOnRefCountZero(!pDatum->IsDeleteOnRefCountZero());
        }

        for (int nFrom = 0; nFrom < 3; ++nFrom) {
            // Hidden rows still count toward GetSymbolCount.
            ASSERT_EQ(apTables[nFrom]->GetSymbolCount(), static_cast<long>(vRows[nFrom].size()));
            for (const SModelRow& row : vRows[nFrom]) {
                // By serial, a hidden row also gives null.
                CQXDatum* pVisible = row.pDatum->IsDeleteOnRefCountZero() ? nullptr : row.pDatum;
                EXPECT_EQ(apTables[nFrom]->GetSymbol(row.pDatum->GetSerialNumber(), true), pVisible);
            }
            for (const std::string& strLooked : vNames) {
                for (bool bLocalOnly : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "from " << nFrom << " " << strLooked.substr(0, 8)
                                                    << (bLocalOnly ? " local" : ""));
                    const SModelRow* pRow = nullptr;
                    // A local-only lookup stops after table nFrom; otherwise it goes up to the
                    // cosmic table. The loop stops at the first table that names the key. So a
                    // hidden row in inner masks a visible row of the same name in m_context.
                    for (int nIn = nFrom; nIn < (bLocalOnly ? nFrom + 1 : 3) && !pRow; ++nIn)
                        pRow = FirstModelRow(vRows[nIn], strLooked);
                    // The deciding row's hidden mark sets the value to null. The name still counts
                    // as present, so bNamed and IsSymbol stay true.
                    CQXDatum* pExpected = pRow && !pRow->pDatum->IsDeleteOnRefCountZero() ? pRow->pDatum : nullptr;
                    bool bNamed = false;
                    EXPECT_EQ(apTables[nFrom]->LookUpValue(strLooked.c_str(), bLocalOnly, &bNamed), pExpected);
                    EXPECT_EQ(bNamed, pRow != nullptr);
                    EXPECT_EQ(apTables[nFrom]->GetSymbol(strLooked.c_str(), bLocalOnly), pExpected);
                    EXPECT_EQ(apTables[nFrom]->IsSymbol(strLooked.c_str(), bLocalOnly), pRow != nullptr);
                }
            }
        }
    }
}

// The table keeps the name an object had when it came; a later rename neither finds
// it under the new name nor leaves the old one behind when the row goes.
TEST_F(SymbolTableTest, ARowKeepsTheNameItCameWith)
{
    CQXDatum* pRenamed = NewNumber("before", 1.0);
    m_context.AddSymbol(pRenamed);
    // The rename happens after the row was added, and the table goes on using the name the row
    // came with.
    pRenamed->SetDatumName("after");
    EXPECT_EQ(m_context.GetSymbol("before", true), pRenamed);
    EXPECT_FALSE(m_context.IsSymbol("after", true));
    // The new name is unknown to the table, so the delete by name fails and the row stays.
    EXPECT_EQ(m_context.DeleteSymbol("after", true), kErrorObjectNotFound);
    EXPECT_EQ(m_context.DeleteSymbol(pRenamed->GetSerialNumber(), true), 0);
    EXPECT_FALSE(m_context.IsSymbol("before", true));
    // The old name is free again once its row is gone, so a new variable may take it. A null value
    // pointer is accepted.
    EXPECT_EQ(m_context.AddVariableSymbol("before", eQXTypeNumber, nullptr), 0);
    EXPECT_NE(m_context.GetSymbol("before", true), nullptr);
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
    // A serial 100 past the next one to be issued can belong to no object yet.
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
    // m_cosmic's own row is still found. The missing name shows that the lookup does not go on
    // into `other`.
    m_cosmic.SetParentObject(&other);
    EXPECT_EQ(NumberOf(inner.GetSymbol("deep", false)), 7.0);
    EXPECT_EQ(inner.GetSymbol("missing", false), nullptr);
    // `other` is a local and is destroyed before the fixture, so the parent link is cleared to
    // keep m_cosmic from pointing at a dead object.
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
    // A hidden "x" in the context masks the visible cosmic "x", even though the lookup is not
    // local-only.
    pHidden->DeleteOnRefCountZero(true);
    m_context.AddSymbol(pHidden);
    EXPECT_EQ(m_context.GetSymbol("x", false), nullptr);  // not looked past
    EXPECT_EQ(m_context.GetSymbol(pHidden->GetSerialNumber(), false), nullptr);
    // The name is still taken, so the name test holds while the value lookups give null.
    EXPECT_TRUE(m_context.IsSymbol("x", true));
    EXPECT_EQ(m_context.GetSymbolType("x", false), eQXTypeUndefined);
    // The hidden row refuses a delete by name, so it stays and counts as the table's one row.
    EXPECT_EQ(m_context.DeleteSymbol("x", true), kErrorObjectNotFound);
    EXPECT_EQ(m_context.GetSymbolCount(), 1);
}

TEST_F(SymbolTableTest, ALongNameIsFoundBySerialOnly)
{
    // These lengths mark the limit this test relies on: 128 characters are found by name, and 129
    // are stored but found only by serial.
    const std::string str128(128, 'n');
    const std::string str129(129, 'n');
    CQXDatum* pLongest = NewNumber(str128.c_str(), 1.0);
    CQXDatum* pTooLong = NewNumber(str129.c_str(), 2.0);
    EXPECT_EQ(m_context.AddSymbol(pLongest), 0);
    // The add succeeds even though the name cannot be indexed.
    EXPECT_EQ(m_context.AddSymbol(pTooLong), 0);
    EXPECT_EQ(m_context.GetSymbol(str128.c_str(), true), pLongest);
    EXPECT_EQ(m_context.GetSymbol(str129.c_str(), true), nullptr);
    EXPECT_FALSE(m_context.IsSymbol(str129.c_str(), true));
    EXPECT_EQ(m_context.GetSymbol(pTooLong->GetSerialNumber(), true), pTooLong);
    // Its name cell stayed empty, and the empty name finds nothing.
    EXPECT_EQ(m_context.GetSymbol("", true), nullptr);
    EXPECT_FALSE(m_context.IsSymbol("", true));
    EXPECT_EQ(m_context.DeleteSymbol("", false), kErrorObjectNotFound);
    // The cast chooses the name overload. A null name finds nothing.
    EXPECT_EQ(m_context.GetSymbol(static_cast<const char*>(nullptr), true), nullptr);
}

TEST_F(SymbolTableTest, DeleteIsRefusedWhileReferenced)
{
    CQXDatum* pUsed = NewNumber("used", 1.0);
    m_context.AddSymbol(pUsed);
    // While this reference is held, deletes by name and by serial are both refused with
    // kErrorVariableInUse, and the row stays findable.
    pUsed->ReserveRef();
    EXPECT_EQ(m_context.DeleteSymbol("used", true), kErrorVariableInUse);
    EXPECT_EQ(m_context.GetSymbol("used", true), pUsed);
    EXPECT_EQ(m_context.DeleteSymbol(pUsed->GetSerialNumber(), true), kErrorVariableInUse);
    // Once the last reference is released, the delete by name succeeds and the count drops to
    // zero.
    pUsed->ReleaseRef();
    EXPECT_EQ(m_context.DeleteSymbol("used", true), 0);
    EXPECT_EQ(m_context.GetSymbol("used", true), nullptr);
    EXPECT_EQ(m_context.GetSymbolCount(), 0);
}

TEST_F(SymbolTableTest, DeleteLooksInThisTableOnly)
{
    m_cosmic.AddSymbol(NewNumber("cosmic", 1.0));
    // A delete looks only in this table, so the parent's "cosmic" is untouched and still visible
    // through the chain.
    EXPECT_EQ(m_context.DeleteSymbol("cosmic", true), kErrorObjectNotFound);
    EXPECT_TRUE(m_context.IsSymbol("cosmic", false));

    // Deleting without the object hands it back to the caller.
    CQXDatum* pKept = NewNumber("kept", 2.0);
    m_context.AddSymbol(pKept);
    // With false as the second argument the row goes but the object lives on, so the test must
    // delete it itself.
    EXPECT_EQ(m_context.DeleteSymbol(pKept->GetSerialNumber(), false), 0);
    EXPECT_FALSE(m_context.IsSymbol("kept", true));
    EXPECT_EQ(NumberOf(pKept), 2.0);
    delete pKept;
}

TEST_F(SymbolTableTest, TheEarliestOfEqualNamesWins)
{
    // A different name sits between the twins, so "earliest" means insertion order, not
    // neighbouring rows.
    m_context.AddSymbol(NewNumber("twin", 1.0));
    m_context.AddSymbol(NewNumber("other", 9.0));
    m_context.AddSymbol(NewNumber("twin", 2.0));
    EXPECT_EQ(NumberOf(m_context.GetSymbol("twin", true)), 1.0);
    // Deleting by name removes only the first twin; the second, 2.0, then answers.
    EXPECT_EQ(m_context.DeleteSymbol("twin", true), 0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("twin", true)), 2.0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("other", true)), 9.0);
}

TEST_F(SymbolTableTest, AddVariableSymbolRefusesANameInUse)
{
    m_cosmic.AddSymbol(NewNumber("taken", 1.0));
    double dValue = 4.5;
    // The name check looks through the parent chain: a name taken only in the cosmic table still
    // refuses with kErrorAlreadyExists.
    EXPECT_EQ(m_context.AddVariableSymbol("taken", eQXTypeNumber, &dValue), kErrorAlreadyExists);
    EXPECT_EQ(m_context.AddVariableSymbol("fresh", eQXTypeNumber, &dValue), 0);
    EXPECT_EQ(NumberOf(m_context.GetSymbol("fresh", true)), 4.5);
    // A string variable gets its value from a text pointer and reports eQXTypeString.
    EXPECT_EQ(m_context.AddVariableSymbol("text", eQXTypeString, "abc"), 0);
    EXPECT_EQ(m_context.GetSymbolType("text", true), eQXTypeString);
    // A name taken in this table is refused even with no initial value.
    EXPECT_EQ(m_context.AddVariableSymbol("fresh", eQXTypeNumber, nullptr), kErrorAlreadyExists);
}

TEST_F(SymbolTableTest, AddConstantSymbolAddsAValueNoAssignmentMayChange)
{
    m_cosmic.AddSymbol(NewNumber("taken", 1.0));
    double dValue = 2.5;
    // Constants are refused by the same chain-wide name check as variables.
    EXPECT_EQ(m_context.AddConstantSymbol("taken", eQXTypeNumber, &dValue), kErrorAlreadyExists);
    ASSERT_EQ(m_context.AddConstantSymbol("limit", eQXTypeNumber, &dValue), 0);
    auto* pConstant = dynamic_cast<CQXDatum*>(m_context.GetSymbol("limit", true));
    ASSERT_NE(pConstant, nullptr);
    EXPECT_TRUE(pConstant->IsConstant());
    EXPECT_EQ(NumberOf(pConstant), 2.5);
    ASSERT_EQ(m_context.AddVariableSymbol("free", eQXTypeNumber, &dValue), 0);
    // Only AddConstantSymbol sets the constant mark; a variable added from the same value lacks
    // it.
    EXPECT_FALSE(dynamic_cast<CQXDatum*>(m_context.GetSymbol("free", true))->IsConstant());
}

TEST(SymbolTableOwnership, DestroyingTheTableDeletesItsObjects)
{
    // The baseline taken before the table exists lets the closing check prove that the destructor
    // freed every object it owned.
    long lLive = CQXObject::GetLiveObjectCount();
    {
        CQXSymbolTable table;
        // The int i becomes the double value of "v<i>".
        for (int i = 0; i < 20; ++i)
            table.AddSymbol(NewNumber(("v" + std::to_string(i)).c_str(), i));
        EXPECT_NE(table.GetSymbol("v7", true), nullptr);  // the name index is current
        // A null object yields 0, yet adds no row: the count stays 20.
        EXPECT_EQ(table.AddSymbol(nullptr), 0);
        EXPECT_EQ(table.GetSymbolCount(), 20);
    }
    EXPECT_EQ(CQXObject::GetLiveObjectCount(), lLive);
}

TEST(SymbolTableOwnership, ObjectsOtherThanValuesHaveNoType)
{
    CQXSymbolTable table;
    // A non-datum object named by an opaque string. The table finds it by that name, but its type
    // is eQXTypeUndefined.
    auto* pObject = new CQXLinkedObject();
    pObject->SetObjectName("3060");
    table.AddSymbol(pObject);
    EXPECT_EQ(table.GetSymbol("3060", true), pObject);
    EXPECT_EQ(table.GetSymbolType("3060", true), eQXTypeUndefined);
    EXPECT_STREQ(table.GetObjectTag(), "__OLOST__");
}

}  // namespace
