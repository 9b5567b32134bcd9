// Objects and the object tree: names, reference counts, tags, child lists, siblings.

#include "QXLinkedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// An object that was never named and an object whose name was set to null both report the empty
// string rather than a null pointer, so a caller can hand the result straight to string functions.
TEST(ObjectNames, UnnamedAndNullNamesAreEmpty)
{
    CQXLinkedObject object;
    EXPECT_STREQ(object.GetObjectName(), "");
    object.SetObjectName("alpha");
    EXPECT_STREQ(object.GetObjectName(), "alpha");
    object.SetObjectName(nullptr);
    EXPECT_STREQ(object.GetObjectName(), "");
}

// The bounded copy keeps room for the terminator. With a 5-byte buffer, the ten-character name
// gives its first four characters, "abcd", plus a NUL, and the call returns the buffer it was
// given.
TEST(ObjectNames, CopyIntoBufferIsBoundedAndTerminated)
{
    CQXLinkedObject object;
    object.SetObjectName("abcdefghij");
    char szBuffer[5];
    // The buffer is prefilled with 'x', so a copy that wrote no terminator would leave stray 'x'
    // bytes and fail the string comparison.
    std::memset(szBuffer, 'x', sizeof szBuffer);
    EXPECT_EQ(object.GetObjectName(szBuffer, sizeof szBuffer), szBuffer);
    EXPECT_STREQ(szBuffer, "abcd");
}

// Releasing at zero leaves the count at 0 instead of going negative. Two reserves and one release
// give 1. ResetRefCount then sets the count outright to 5, whatever it held before.
TEST(ObjectReferences, ReleaseNeverGoesBelowZero)
{
    CQXLinkedObject object;
    object.ReleaseRef();
    EXPECT_EQ(object.GetRefCount(), 0);
    object.ReserveRef();
    object.ReserveRef();
    object.ReleaseRef();
    EXPECT_EQ(object.GetRefCount(), 1);
    object.ResetRefCount(5);
    EXPECT_EQ(object.GetRefCount(), 5);
}

// Counts its own destruction, to see who deleted it.
class CountedObject : public CQXLinkedObject {
public:
    // Only the caller's counter is remembered, so that counter must outlive the object.
    explicit CountedObject(int* pnDestroyed) : m_pnDestroyed(pnDestroyed) {}
    ~CountedObject() override { ++*m_pnDestroyed; }

private:
    // Points at a counter the test owns; the object never frees it.
    int* m_pnDestroyed;
};

// With the flag set, the release that takes the count from 1 to 0 deletes the object, so pObject
// is dangling afterwards and is only reassigned, never used.
TEST(ObjectReferences, DeleteOnZeroDeletesAtZero)
{
    int nDestroyed = 0;
    auto* pObject = new CountedObject(&nDestroyed);
    pObject->ReserveRef();
    pObject->DeleteOnRefCountZero(true);
    pObject->ReleaseRef();
    EXPECT_EQ(nDestroyed, 1);

    // A count already at 0 with the flag set: the release deletes.
    pObject = new CountedObject(&nDestroyed);
    // No reserve comes first here: the count is already 0, and the release still deletes because
    // the flag is set.
    pObject->DeleteOnRefCountZero(true);
    pObject->ReleaseRef();
    EXPECT_EQ(nDestroyed, 2);
}

// ResetRefCount also clears the delete-on-zero flag. After a reset to 1 and a release to 0 the
// object survives. That matters here because the object lives on the stack, and deleting it would
// be invalid.
TEST(ObjectReferences, ResetClearsDeleteOnZero)
{
    int nDestroyed = 0;
    CountedObject object(&nDestroyed);
    object.DeleteOnRefCountZero(true);
    object.ResetRefCount(1);
    object.ReleaseRef();
    EXPECT_EQ(nDestroyed, 0);
}

// A plain linked object carries "__OLO__". The shorter "__O__" does not match it, so HasObjectTag
// compares whole tags, not prefixes.
TEST(ObjectTags, MostDerivedConstructorWins)
{
    CQXLinkedObject linked;
    EXPECT_STREQ(linked.GetObjectTag(), "__OLO__");
    EXPECT_TRUE(linked.HasObjectTag("__OLO__"));
    EXPECT_FALSE(linked.HasObjectTag("__O__"));
}

// An object whose tag the test chooses.
class CTaggedObject : public CQXObject {
public:
    // The tag is set in the constructor body, after every base constructor has run, so it replaces
    // any tag a base set.
    explicit CTaggedObject(const SQXObjectKind& tKind)
    {
        SetObjectTag(tKind);
    }
};

// Kinds compare as words: a tag that is a prefix or an extension of another, or
// differs only in its last byte, is another kind; the text keeps 15 characters.
TEST(ObjectTags, KindsDifferWhereTheirTextsDiffer)
{
    CTaggedObject expression("__OLOEX__");
    EXPECT_TRUE(expression.HasObjectTag("__OLOEX__"));
    EXPECT_FALSE(expression.HasObjectTag("__OLOE__"));
    EXPECT_FALSE(expression.HasObjectTag("__OLOEX__X"));
    EXPECT_FALSE(expression.HasObjectTag("__OLOEX_"));
    // Fifteen characters is the longest tag kept whole. A tag that differs only in its fifteenth
    // character is another kind.
    CTaggedObject longest("ABCDEFGHIJKLMNO");
    EXPECT_STREQ(longest.GetObjectTag(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(longest.HasObjectTag("ABCDEFGHIJKLMNO"));
    EXPECT_FALSE(longest.HasObjectTag("ABCDEFGHIJKLMNP"));
    // A 17-character tag is stored as its first 15 characters. Querying with the full 17-character
    // text still matches, so the query is held to the same 15 characters before the comparison.
    CTaggedObject truncated("ABCDEFGHIJKLMNOPQ");
    EXPECT_STREQ(truncated.GetObjectTag(), "ABCDEFGHIJKLMNO");
    EXPECT_TRUE(truncated.HasObjectTag("ABCDEFGHIJKLMNOPQ"));
    // An empty tag is stored and matched as an empty string.
    CTaggedObject empty("");
    EXPECT_STREQ(empty.GetObjectTag(), "");
    EXPECT_TRUE(empty.HasObjectTag(""));
}

TEST(ObjectSerials, EachObjectTakesTheNextSerial)
{
    CQXLinkedObject keeper;  // the services exist, so they take no serials below
    // Reading the next serial does not consume it: the object built right after takes exactly this
    // value, and the one after takes lNext + 1.
    long lNext = CQXObject::GetNextSerialNumber();
    CQXLinkedObject first;
    CQXLinkedObject second;
    EXPECT_EQ(first.GetSerialNumber(), lNext);
    EXPECT_EQ(second.GetSerialNumber(), lNext + 1);
    EXPECT_EQ(CQXObject::GetNextSerialNumber(), lNext + 2);
}

// A parent with three children a, b, c on its child list.
class ChildListTest : public ::testing::Test {
protected:
    // Members are initialised before SetUp runs, so pA, pB and pC already point at fresh objects
    // when they are added in order a, b, c.
    void SetUp() override
    {
        for (auto* pChild : {pA, pB, pC})
            parent.AddChildObject(pChild);
    }
    void TearDown() override
    {
        // Whatever the test released is deleted here; the rest goes with the parent.
        for (auto* pChild : {pA, pB, pC})
            if (!IsChild(pChild))
                delete pChild;
    }
    // Walks the chain from the first child through the next links, so the cost grows with the
    // number of children.
    bool IsChild(CQXLinkedObject* pObject) const
    {
        for (auto* p = parent.GetFirstChildObject(); p; p = p->GetNextObject())
            if (p == pObject)
                return true;
        return false;
    }

    // Declared before the child pointers and destroyed after TearDown, so the children still on
    // its list are deleted by its destructor, as the DestroyChildren test shows.
    CQXLinkedObject parent;
    CQXLinkedObject* pA = new CQXLinkedObject;
    CQXLinkedObject* pB = new CQXLinkedObject;
    CQXLinkedObject* pC = new CQXLinkedObject;
};

// GetNthChildObject counts from 1: 1 gives a and 3 gives c, while 0 and 4 give null.
TEST_F(ChildListTest, ChildrenInOrderAndByNumber)
{
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetNthChildObject(1), pA);
    EXPECT_EQ(parent.GetNthChildObject(3), pC);
    EXPECT_EQ(parent.GetNthChildObject(0), nullptr);
    EXPECT_EQ(parent.GetNthChildObject(4), nullptr);
    EXPECT_EQ(parent.GetLastChildObject(), pC);
    EXPECT_EQ(pA->GetParentObject(), nullptr);  // adding a child sets no parent
}

// Each case builds its own owner with stack-allocated children, so the fixture's a, b and c stay
// untouched. The stored count and the recount from UpdateChildCount must both be 2, and the walk
// must never meet the released child. That shows the links on both sides of the gap were mended
// for the first, inner and last positions.
TEST_F(ChildListTest, ReleaseFirstInnerAndLast)
{
    struct Case { const char* pszName; int nRelease; };
    const Case kCases[] = {{"first", 0}, {"inner", 1}, {"last", 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CQXLinkedObject owner;
        CQXLinkedObject a, b, d;
        CQXLinkedObject* apChildren[] = {&a, &b, &d};
        for (auto* p : apChildren)
            owner.AddChildObject(p);
        owner.ReleaseChildObject(apChildren[c.nRelease]);
        EXPECT_EQ(owner.GetChildCount(), 2);
        EXPECT_EQ(owner.UpdateChildCount(), 2);
        long lSeen = 0;
        for (auto* p = owner.GetFirstChildObject(); p; p = p->GetNextObject()) {
            EXPECT_NE(p, apChildren[c.nRelease]);
            ++lSeen;
        }
        EXPECT_EQ(lSeen, 2);
        // Releasing them all empties the owner's list before its destructor runs, so that
        // destructor does not delete stack objects.
        owner.ReleaseChildren(nullptr);  // the children live on the stack
    }
}

// Releasing an object that is not on the list, or null, changes nothing: the count stays 3 and a
// stays first.
TEST_F(ChildListTest, ReleasingAStrangerChangesNothing)
{
    CQXLinkedObject stranger;
    parent.ReleaseChildObject(&stranger);
    parent.ReleaseChildObject(nullptr);
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetFirstChildObject(), pA);
}

// ReleaseSelf works through the parent link, which has to be set by hand because AddChildObject
// does not set it. Afterwards b is unlinked, so a's next is c. TearDown then deletes b because it
// is no longer a child.
TEST_F(ChildListTest, ReleaseSelfGoesThroughTheParent)
{
    pB->SetParentObject(&parent);
    pB->ReleaseSelf();
    EXPECT_EQ(parent.GetChildCount(), 2);
    EXPECT_EQ(pA->GetNextObject(), pC);
    EXPECT_EQ(pB->GetParentObject(), &parent);  // keeps its parent link
}

// Adoption moves all three children in their order and points their parent links at the adopter.
// It also leaves the old parent with a count of 0 and no first child.
TEST_F(ChildListTest, AdoptMovesChildrenInOrder)
{
    CQXLinkedObject other;
    other.AdoptChildren(&parent);
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(parent.GetFirstChildObject(), nullptr);
    EXPECT_EQ(other.GetChildCount(), 3);
    EXPECT_EQ(other.GetNthChildObject(2), pB);
    EXPECT_EQ(pB->GetParentObject(), &other);
    other.ReleaseChildren(&parent);  // back, so TearDown sees them owned
    EXPECT_EQ(parent.GetChildCount(), 3);
}

// The inner scope ends with the parent's destructor, which must delete all three heap children;
// each deletion raises nDestroyed by one.
TEST(ObjectTree, DestroyChildrenDeletesEveryChild)
{
    int nDestroyed = 0;
    {
        CQXLinkedObject parent;
        for (int i = 0; i < 3; ++i)
            parent.AddChildObject(new CountedObject(&nDestroyed));
    }
    EXPECT_EQ(nDestroyed, 3);
}

// The root is reached by following parent links until an object has none, so an object without a
// parent is its own root. The cached lookup gives the same answer here.
TEST(ObjectTree, RootIsFoundThroughParents)
{
    CQXLinkedObject root, middle, leaf;
    middle.SetParentObject(&root);
    leaf.SetParentObject(&middle);
    EXPECT_EQ(leaf.GetRootObject(), &root);
    EXPECT_EQ(leaf.GetCachedRootObject(), &root);
    EXPECT_EQ(root.GetRootObject(), &root);
}

// Sibling links are set by hand in both directions. GetNthSiblingObject counts from 1 starting at
// the object itself, and 0 also gives the object itself. From a, 3 reaches c and 4 runs past the
// end to null.
TEST(ObjectTree, SiblingWalks)
{
    CQXLinkedObject a, b, c;
    a.SetNextObject(&b);
    b.SetPreviousObject(&a);
    b.SetNextObject(&c);
    c.SetPreviousObject(&b);
    EXPECT_EQ(a.GetNthSiblingObject(0), &a);
    EXPECT_EQ(a.GetNthSiblingObject(1), &a);
    EXPECT_EQ(a.GetNthSiblingObject(3), &c);
    EXPECT_EQ(a.GetNthSiblingObject(4), nullptr);
    EXPECT_EQ(c.GetFirstSiblingObject(), &a);
    EXPECT_EQ(a.GetLastSiblingObject(), &c);
}

}  // namespace
