// What a process sees from its very first object: serial numbers from 0, the first
// handles, the growth of the block list, and the services' lifetime.

#include "QXDataSpace.h"
#include "QXHandleList.h"
#include "QXLinkedObject.h"
#include "kovra.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(FreshProcess, SerialsHandlesAndServices)
{
    ASSERT_EQ(qxGetNextKovraObjectSerialNumber(), 0) << "must run in a process of its own";
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);

    auto pFirst = std::make_unique<CQXLinkedObject>();
    // The data space and the handle list were built between the object's serial
    // number and its return, and consumed serials of their own.
    EXPECT_EQ(pFirst->GetSerialNumber(), 0);
    EXPECT_EQ(qxGetNextKovraObjectSerialNumber(), 3);
    EXPECT_EQ(qxGetKovraObjectCount(), 1);
    ASSERT_NE(CQXLinkedObject::GetDataSpace(), nullptr);
    ASSERT_NE(CQXLinkedObject::GetHandleList(), nullptr);

    // The 1st handle, the 2nd, the 1025th (block 2), and the 130,049th, which
    // enlarges the block list from 128 to 256 entries.
    std::vector<std::unique_ptr<CQXLinkedObject>> objects;
    objects.push_back(std::move(pFirst));
    while (objects.size() < 130049)
        objects.push_back(std::make_unique<CQXLinkedObject>());
    CQXHandleList* pList = CQXLinkedObject::GetHandleList();
    EXPECT_EQ(objects[0]->GetObjectHandle(), 1ull);
    EXPECT_EQ(objects[1]->GetObjectHandle(), 4294967297ull);
    for (std::size_t i = 2; i < 1024; ++i)
        objects[i]->GetObjectHandle();
    EXPECT_EQ(objects[1024]->GetObjectHandle(), 2ull);
    for (std::size_t i = 1025; i < 130048; ++i)
        objects[i]->GetObjectHandle();
    EXPECT_EQ(pList->GetBlockListCapacity(), 128);
    EXPECT_EQ(objects[130048]->GetObjectHandle(), 128ull);
    EXPECT_EQ(pList->GetBlockListCapacity(), 256);
    EXPECT_EQ(pList->GetExtensionCount(), 1);
    EXPECT_EQ(CQXLinkedObject::GetObject(1ull), objects[0].get());
    EXPECT_EQ(CQXLinkedObject::GetObject(128ull), objects[130048].get());

    // The last linked object destroyed frees both services.
    objects.clear();
    EXPECT_EQ(qxGetKovraObjectCount(), 0);
    EXPECT_EQ(CQXLinkedObject::GetDataSpace(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetHandleList(), nullptr);

    // A later object brings up fresh ones; earlier handles name nothing.
    CQXLinkedObject later;
    EXPECT_NE(CQXLinkedObject::GetHandleList(), nullptr);
    EXPECT_EQ(CQXLinkedObject::GetObject(4294967297ull), nullptr);
    EXPECT_EQ(later.GetObjectHandle(), 1ull);
}

}  // namespace
